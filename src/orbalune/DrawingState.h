#ifndef ORBALUNE_DRAWINGSTATE_H
#define ORBALUNE_DRAWINGSTATE_H

#include <cmath>

#include "gr/RenderState2D.h"

namespace orbalune
{

/**
 * The 2D state's rotation by angle (radians): the angle and the matrix
 * (m00 = m11 = cos, m01 = sin, m10 = -sin), sine and cosine taken in double
 * precision and stored as floats, as every drawing of the game sets them.
 */
inline void setStateRotation(gr::RenderState2D& rs, float angle)
{
    const double a = angle;
    rs.rotation = angle;
    rs.m00 = static_cast<float>(std::cos(a));
    rs.m11 = rs.m00;
    rs.m01 = static_cast<float>(std::sin(a));
    rs.m10 = -rs.m01;
}

/** v truncated toward zero and held within the range of int; NaN gives 0. */
inline int truncatedToInt(float v)
{
    if (!(v == v))
        return 0;
    if (v >= 2147483520.0f)
        return 2147483520;
    if (v <= -2147483520.0f)
        return -2147483520;
    return static_cast<int>(v);
}

} // orbalune

#endif // ORBALUNE_DRAWINGSTATE_H
