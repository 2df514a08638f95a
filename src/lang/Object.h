#ifndef LANG_OBJECT_H
#define LANG_OBJECT_H

#include <atomic>
#include <cstdint>

namespace lang
{

/**
 * Base class of every reference-counted class: a virtual destructor and an
 * intrusive reference count.
 *
 * A new object, and a copy of one, starts with count 0; copying or assigning
 * an object never touches a count. The release that takes the count to
 * exactly 0 deletes the object through its virtual destructor, so an object
 * whose count never leaves 0 (a stack object, a member) is never deleted by
 * the counting.
 *
 * The count is atomic: the audio thread and the renderer thread share some
 * objects (clips, buffers), and one rule for every object keeps that safe.
 * A reference-counted class derives from Object as its only or first base.
 */
class Object
{
public:
    Object() :
        m_refs(0)
    {
    }

    /** A copy starts without holders. */
    Object(const Object&) :
        m_refs(0)
    {
    }

    /** Leaves the counts of both objects unchanged. */
    Object& operator=(const Object&)
    {
        return *this;
    }

    /** The count is not looked at. */
    virtual ~Object();

    /** Adds one reference. */
    void addReference()
    {
        m_refs.fetch_add(1, std::memory_order_relaxed);
    }

    /** Takes one reference away; deletes the object when the count reaches exactly 0. */
    void release()
    {
        if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

    /** The current reference count (for diagnostics and tests). */
    int referenceCount() const
    {
        return m_refs.load(std::memory_order_relaxed);
    }

private:
    std::atomic<std::int32_t> m_refs;
};

} // namespace lang

#endif // LANG_OBJECT_H
