/*
 * Converts between float and half by taking the bit pattern apart and rebuilding it with integer
 * arithmetic. The exponent bias differs by 112 (127 - 15), and the mantissa by 13 bits, which are
 * rounded away in one direction and filled with zeros in the other.
 */
#include "math/half.h"

#include <cstdint>
#include <cstring>

namespace math
{

unsigned short floatToHalf(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    const uint32_t sign = (bits >> 16) & 0x8000u;
    const int exponent = static_cast<int>((bits >> 23) & 0xFFu);
    uint32_t mantissa = bits & 0x7FFFFFu;

    if (exponent == 255)
    {
        if (mantissa == 0)
            return static_cast<unsigned short>(sign | 0x7C00u);
        // A zero mantissa under the top exponent would read as infinity, not NaN.
        uint32_t payload = mantissa >> 13;
        if (payload == 0)
            payload = 1;
        return static_cast<unsigned short>(sign | 0x7C00u | payload);
    }

    int e = exponent - 112;
    if (e >= 1)
    {
        // Bit 12 is the highest bit dropped, so it alone decides the rounding.
        if (mantissa & 0x1000u)
        {
            mantissa += 0x2000u;
            if (mantissa & 0x800000u)
            {
                e += 1;
                mantissa = 0;
            }
        }
        // Tested after rounding, because the carry can overflow: 65520 has e = 30 and mantissa
        // 0x7FF000, which rounds up to e = 31.
        if (e > 30)
            return static_cast<unsigned short>(sign | 0x7C00u);
        return static_cast<unsigned short>(sign | (static_cast<uint32_t>(e) << 10) | (mantissa >> 13));
    }
    if (e >= -10)
    {
        // A half subnormal; rounding may carry up to the smallest normal 0x0400.
        mantissa = (mantissa | 0x800000u) >> (1 - e);
        if (mantissa & 0x1000u)
            mantissa += 0x2000u;
        return static_cast<unsigned short>(sign | (mantissa >> 13));
    }
    return 0;
}

float halfToFloat(unsigned short h)
{
    const uint32_t sign = static_cast<uint32_t>(h & 0x8000u) << 16;
    uint32_t exponent = (h >> 10) & 0x1Fu;
    uint32_t mantissa = h & 0x3FFu;
    uint32_t bits;

    if (exponent == 0)
    {
        if (mantissa == 0)
        {
            bits = sign;
        }
        else
        {
            // Normalise the subnormal.
            uint32_t shifts = 0;
            while (!(mantissa & 0x400u))
            {
                mantissa <<= 1;
                ++shifts;
            }
            // For h = 1, ten shifts give exponent 103, which is 2^-24.
            bits = sign | ((113u - shifts) << 23) | ((mantissa & 0x3FFu) << 13);
        }
    }
    else if (exponent == 31)
    {
        bits = sign | 0x7F800000u | (mantissa << 13);
    }
    else
    {
        bits = sign | ((exponent + 112u) << 23) | (mantissa << 13);
    }

    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

} // namespace math
