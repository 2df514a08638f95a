#ifndef LANG_CALLFUNC_H
#define LANG_CALLFUNC_H

#include <type_traits>

namespace lang
{

/**
 * Calls a member function of two parameters on an object with copies of the
 * two arguments: each argument is copied into a value of its parameter's
 * type (also when the parameter is a reference), the copies are handed to
 * the call and released after it; the arguments themselves are untouched.
 */
template <class R, class C, class O, class P1, class P2, class A1, class A2>
R callFunc(R (C::*func)(P1, P2), O obj, A1& arg1, A2& arg2)
{
    typename std::decay<P1>::type copy1(arg1);
    typename std::decay<P2>::type copy2(arg2);
    return (obj->*func)(copy1, copy2);
}

} // lang

#endif // LANG_CALLFUNC_H
