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
};

} // lang

#endif // LANG_MATH_H
