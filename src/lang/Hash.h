#ifndef LANG_HASH_H
#define LANG_HASH_H

#include "lang/String.h"
#include <cstdint>
#include <type_traits>

namespace lang
{

/**
 * Hash functor of hash table keys: turns a key into a 32-bit hash,
 * which the table reduces to a bucket index with (h & 0x7FFFFFFF) mod buckets.
 * Integer (and enumeration) keys hash to themselves.
 */
template <class T>
class Hash
{
public:
    static_assert(std::is_integral<T>::value || std::is_enum<T>::value,
                  "lang::Hash needs a specialisation for this key type");

    unsigned int operator()(const T& key) const
    {
        return static_cast<unsigned int>(key);
    }
};

/** Pointer keys hash to the low 32 bits of their address. */
template <class T>
class Hash<T*>
{
public:
    unsigned int operator()(T* key) const
    {
        return static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(key));
    }
};

/**
 * String keys: h = h*31 + byte over the bytes of the text (terminator excluded),
 * every byte read as unsigned 0..255, wrapping modulo 2^32.
 * Reading the bytes unsigned keeps the hash the same on targets where char is
 * signed (x86) and where it is unsigned (ARM).
 */
template <>
class Hash<String>
{
public:
    unsigned int operator()(const String& key) const
    {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(key.c_str());
        const int n = key.length();
        std::uint32_t h = 0;
        for (int i = 0; i < n; ++i)
            h = h * 31u + p[i];
        return h;
    }
};

} // lang

#endif // LANG_HASH_H
