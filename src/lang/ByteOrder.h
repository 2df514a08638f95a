#ifndef LANG_BYTEORDER_H
#define LANG_BYTEORDER_H

#include <cstring>

namespace lang
{

/** True on a machine that stores the lowest byte of a number first. */
inline bool isLittleEndianMachine()
{
    const int one = 1;
    unsigned char first;
    std::memcpy(&first, &one, 1);
    return first == 1;
}

} // lang

#endif // LANG_BYTEORDER_H
