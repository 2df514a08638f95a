#ifndef MATH_SCALAR_H
#define MATH_SCALAR_H

namespace math
{

// The largest finite float, 3.4028235e38.
const float FLOAT_MAX = 3.40282346638528859812e+38f;

// The smallest normal float, 2^-126.
const float FLOAT_MIN_NORMAL = 1.17549435082228750797e-38f;

// True when v is a finite number: -FLOAT_MAX <= v <= FLOAT_MAX, which
// infinities and NaNs fail.
inline bool isFinite(float v)
{
    return v >= -FLOAT_MAX && v <= FLOAT_MAX;
}

} // namespace math

#endif
