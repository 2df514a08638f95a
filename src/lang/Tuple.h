#ifndef LANG_TUPLE_H
#define LANG_TUPLE_H

namespace lang
{

/**
 * A plain value of two members, copied member by member.
 * Default construction value-initialises both members
 * (zero numbers, null pointers, empty strings).
 */
template <class A, class B>
class Tuple
{
public:
    A first;
    B second;

    Tuple() :
        first(),
        second()
    {
    }

    Tuple(const A& a, const B& b) :
        first(a),
        second(b)
    {
    }
};

} // lang

#endif // LANG_TUPLE_H
