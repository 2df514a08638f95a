#ifndef MATH_QUATERNION_H
#define MATH_QUATERNION_H

namespace math
{

// Rotation quaternion: (x, y, z) is the vector part, w the scalar part.
// The default is the identity rotation.
class quaternion
{
public:
    float x;
    float y;
    float z;
    float w;

    quaternion() : x(0.0f), y(0.0f), z(0.0f), w(1.0f) {}
    quaternion(float ax, float ay, float az, float aw) : x(ax), y(ay), z(az), w(aw) {}

    bool operator==(const quaternion& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
    bool operator!=(const quaternion& o) const { return !(*this == o); }
};

} // namespace math

#endif
