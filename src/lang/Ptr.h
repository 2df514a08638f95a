#ifndef LANG_PTR_H
#define LANG_PTR_H

namespace lang
{

/**
 * Handle to a reference-counted object (T is Object or derived from it).
 *
 * Exactly one pointer wide. While it holds an object it counts as one
 * reference; letting go releases it, and the last release deletes the
 * object. Access does not test for null: callers test the handle where an
 * object may be missing (the handle converts to T*, so `if (p)` works).
 *
 * Objects held through handles are created one at a time with plain new.
 */
template <class T>
class Ptr
{
public:
    Ptr() :
        m_obj(nullptr)
    {
    }

    Ptr(T* obj) :
        m_obj(obj)
    {
        if (m_obj != nullptr)
            m_obj->addReference();
    }

    Ptr(const Ptr& other) :
        m_obj(other.m_obj)
    {
        if (m_obj != nullptr)
            m_obj->addReference();
    }

    /** From a handle of a derived class. */
    template <class U>
    Ptr(const Ptr<U>& other) :
        m_obj(other.ptr())
    {
        if (m_obj != nullptr)
            m_obj->addReference();
    }

    ~Ptr()
    {
        if (m_obj != nullptr)
            m_obj->release();
    }

    /**
     * Adds a reference to the new object, then releases the old one, then
     * stores the new pointer. Adding first makes self-assignment, and the
     * assignment of an object that only the old object keeps alive, safe.
     */
    Ptr& operator=(T* obj)
    {
        if (obj != nullptr)
            obj->addReference();
        if (m_obj != nullptr)
            m_obj->release();
        m_obj = obj;
        return *this;
    }

    Ptr& operator=(const Ptr& other)
    {
        return *this = other.m_obj;
    }

    template <class U>
    Ptr& operator=(const Ptr<U>& other)
    {
        return *this = static_cast<T*>(other.ptr());
    }

    /** The held pointer (null when the handle holds nothing). */
    T* ptr() const
    {
        return m_obj;
    }

    operator T*() const
    {
        return m_obj;
    }

    T* operator->() const
    {
        return m_obj;
    }

    T& operator*() const
    {
        return *m_obj;
    }

private:
    T* m_obj;
};

} // namespace lang

#endif // LANG_PTR_H
