#ifndef LANG_FUNCTOR_H
#define LANG_FUNCTOR_H

#include "lang/FuncBase.h"

namespace lang
{

/**
 * Owning wrapper of a heap callable, the form in which work is handed to a
 * Thread. A Functor has no copy of its own: whoever needs an independent
 * callable clones the one it holds (function()->clone()).
 */
class Functor
{
public:
    /** Takes over the heap callable (may be null). */
    explicit Functor(FuncBase* func);

    /** Deletes the callable when there is one. */
    ~Functor();

    /** Invokes the callable; the Functor must hold one. */
    void operator()()
    {
        (*m_func)();
    }

    /** The callable held, or null. */
    FuncBase* function() const
    {
        return m_func;
    }

    Functor(const Functor&) = delete;
    Functor& operator=(const Functor&) = delete;

private:
    FuncBase* m_func;
};

} // lang

#endif // LANG_FUNCTOR_H
