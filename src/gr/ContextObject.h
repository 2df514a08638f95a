#ifndef GR_CONTEXTOBJECT_H
#define GR_CONTEXTOBJECT_H

#include "lang/Object.h"
#include "lang/Ptr.h"

namespace gr
{

/**
 * Reference-counted base of the device resources (primitives, shaders,
 * textures, palettes, images): a class id set by the constructor, and a
 * lock for CPU access to the resource's data (not a thread lock).
 */
class ContextObject :
    public lang::Object
{
public:
    /** Kind of a resource (3 is not used). */
    enum ClassId
    {
        CLASSID_PRIMITIVE = 0,
        CLASSID_SHADER = 1,
        CLASSID_TEXTURE = 2,
        CLASSID_PALETTE = 4,
        CLASSID_IMAGE = 5
    };

    /** CPU access asked for by lock(); primitives treat further bits as flags. */
    enum LockType
    {
        LOCK_READ = 1,
        LOCK_WRITE = 2,
        LOCK_READWRITE = 3
    };

    /**
     * Scope of a CPU lock: locks the object at construction, unlocks it at
     * destruction. Holds a reference to the object meanwhile (so an object
     * nobody else holds is deleted when the lock ends).
     */
    class Lock
    {
    public:
        Lock(ContextObject* object, LockType type);
        ~Lock();

        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        lang::Ptr<ContextObject> m_object;
    };

    explicit ContextObject(ClassId classId);
    ~ContextObject() override;

    /** Base: does nothing. */
    virtual void lock(LockType type);

    /** Base: does nothing. */
    virtual void unlock();

    /** Always LOCK_READWRITE. */
    virtual LockType locked() const;

    ClassId classId() const                     {return m_classId;}

private:
    ClassId m_classId;
};

} // gr

#endif // GR_CONTEXTOBJECT_H
