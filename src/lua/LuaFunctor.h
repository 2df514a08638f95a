#ifndef LUA_LUAFUNCTOR_H
#define LUA_LUAFUNCTOR_H

#include <cstring>
#include <type_traits>

namespace lua
{

/**
 * What a bound closure carries in its three upvalues (each a light
 * userdata): the native object and the member-function pointer, the latter
 * copied bit for bit into two pointer-sized words.
 *
 * The closure neither owns nor counts the object: the object must outlive
 * every script call that can reach the method.
 */
class LuaFunctor
{
public:
    /** Number of words, and so of upvalues of a bound closure. */
    static const int WORDS = 3;

    /** The object the method is called on. */
    void* object;

    /** The member-function pointer as the platform represents it. */
    void* method[2];

    LuaFunctor() :
        object(0)
    {
        method[0] = 0;
        method[1] = 0;
    }

    /** Stores a member-function pointer (of any class and signature). */
    template <class M>
    void setMethod(M member)
    {
        static_assert(std::is_member_function_pointer<M>::value, "a member function is bound");
        static_assert(sizeof(M) <= sizeof(method), "member-function pointer does not fit two words");
        method[0] = 0;
        method[1] = 0;
        std::memcpy(method, &member, sizeof(M));
    }

    /** The member-function pointer stored by setMethod with the same type. */
    template <class M>
    M getMethod() const
    {
        static_assert(sizeof(M) <= sizeof(method), "member-function pointer does not fit two words");
        M member;
        std::memcpy(&member, method, sizeof(M));
        return member;
    }

    /** Word i (0: object, 1 and 2: the method) as an upvalue value. */
    void* word(int i) const                     {return i == 0 ? object : method[i - 1];}

    /** Sets word i (0: object, 1 and 2: the method) from an upvalue value. */
    void setWord(int i, void* value)
    {
        if (i == 0)
            object = value;
        else
            method[i - 1] = value;
    }
};

} // namespace lua

#endif // LUA_LUAFUNCTOR_H
