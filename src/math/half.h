#ifndef MATH_HALF_H
#define MATH_HALF_H

namespace math
{

// The IEEE 754 binary16 value nearest to f, halfway cases rounded away from
// zero. Magnitudes from 65520 up become infinity; magnitudes below 2^-25
// become +0 whatever their sign; a NaN stays a NaN (its top ten mantissa
// bits are kept, and a payload that would vanish becomes 1).
unsigned short floatToHalf(float f);

// The float of a binary16 value; exact for every one of the 65,536 values
// (signed zeros, subnormals, infinities and NaN payloads kept).
float halfToFloat(unsigned short h);

} // namespace math

#endif
