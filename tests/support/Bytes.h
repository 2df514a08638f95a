#ifndef TESTS_SUPPORT_BYTES_H
#define TESTS_SUPPORT_BYTES_H

#include <string>

#include "lang/Array.h"

namespace testsupport
{
    // The bytes of a text as the byte array the cipher and streams take.
    inline lang::Array<unsigned char> bytesOf(const std::string& s)
    {
        lang::Array<unsigned char> a(static_cast<int>(s.size()));
        for (size_t i = 0; i < s.size(); ++i)
            a[static_cast<int>(i)] = static_cast<unsigned char>(s[i]);
        return a;
    }
}

#endif // TESTS_SUPPORT_BYTES_H
