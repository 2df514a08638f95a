#ifndef LANG_FUNC1_H
#define LANG_FUNC1_H

#include "lang/FuncBase.h"

namespace lang
{

/**
 * A member function without arguments bound to an object.
 *
 * R is the result type of the call (discarded), F the member-function pointer
 * type, O the object pointer type. The object is neither owned nor counted:
 * whoever starts the call keeps it alive. A virtual member function is
 * resolved on the object at call time.
 */
template <class R, class F, class O>
class Func1 : public FuncBase
{
public:
    Func1(F func, O obj) :
        m_func(func),
        m_obj(obj)
    {
    }

    void operator()() override
    {
        (m_obj->*m_func)();
    }

    FuncBase* clone() const override
    {
        return new Func1(*this);
    }

private:
    F m_func;
    O m_obj;
};

} // lang

#endif // LANG_FUNC1_H
