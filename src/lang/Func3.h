#ifndef LANG_FUNC3_H
#define LANG_FUNC3_H

#include "lang/FuncBase.h"
#include "lang/callFunc.h"

namespace lang
{

/**
 * A member function of two arguments bound to an object and two stored
 * arguments.
 *
 * R is the result type of the call (discarded), F the member-function pointer
 * type, O the object pointer type (neither owned nor counted), A1 and A2 the
 * types of the stored arguments, which the callable owns by value. The call
 * goes through callFunc, which hands the member function fresh copies.
 */
template <class R, class F, class O, class A1, class A2>
class Func3 : public FuncBase
{
public:
    Func3(F func, O obj, const A1& arg1, const A2& arg2) :
        m_func(func),
        m_obj(obj),
        m_arg1(arg1),
        m_arg2(arg2)
    {
    }

    void operator()() override
    {
        callFunc(m_func, m_obj, m_arg1, m_arg2);
    }

    /** A copy that fails while copying an argument releases what it built. */
    FuncBase* clone() const override
    {
        return new Func3(*this);
    }

private:
    F m_func;
    O m_obj;
    A1 m_arg1;
    A2 m_arg2;
};

} // lang

#endif // LANG_FUNC3_H
