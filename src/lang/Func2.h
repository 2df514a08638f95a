#ifndef LANG_FUNC2_H
#define LANG_FUNC2_H

#include "lang/FuncBase.h"

namespace lang
{

/**
 * A member function of one argument bound to an object and a stored argument.
 *
 * R is the result type of the call (discarded), F the member-function pointer
 * type, O the object pointer type (neither owned nor counted) and A the type
 * of the stored argument, which the callable owns by value. Each call hands
 * the member function a fresh copy, so the stored value never changes.
 */
template <class R, class F, class O, class A>
class Func2 : public FuncBase
{
public:
    Func2(F func, O obj, const A& arg) :
        m_func(func),
        m_obj(obj),
        m_arg(arg)
    {
    }

    void operator()() override
    {
        (m_obj->*m_func)(static_cast<A>(m_arg));
    }

    /** A copy that fails while copying the argument releases what it built. */
    FuncBase* clone() const override
    {
        return new Func2(*this);
    }

private:
    F m_func;
    O m_obj;
    A m_arg;
};

} // lang

#endif // LANG_FUNC2_H
