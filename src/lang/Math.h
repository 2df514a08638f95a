#ifndef LANG_MATH_H
#define LANG_MATH_H

namespace lang
{

/** Scalar constants and the process-wide uniform random number. */
class Math
{
public:
    /** pi as a float (3.14159274). */
    static constexpr float PI = 3.14159265358979323846f;

    /**
     * The next number of the C library's one lrand48 sequence as a float in
     * [0, 1]: n * 2^-31 in double, rounded to the nearest float once (so the
     * 64 largest n give exactly 1). The scripts' math.random, the samplers
     * and the particle systems all draw from this sequence.
     */
    static float random();

    /**
     * The value truncated toward zero to a 32-bit integer. Values outside
     * the range saturate at its ends and NaN gives 0, as the ARM conversion
     * does, so that a bad value (a touch position, a script's number) gives
     * the same defined integer on every machine instead of undefined
     * behaviour.
     */
    static int toInt32(double value);
};

} // lang

#endif // LANG_MATH_H
