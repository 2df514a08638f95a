// The view frustum: fov conversions, the six planes of a camera at rest
// and turned, and the box and sphere tests with their plane cache.
#include "hgr/ViewFrustum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using hgr::ViewFrustum;

namespace
{

/** The planes whose outer side holds p. */
std::vector<int> outside(const math::float4* planes, const math::float3& p)
{
    // Tests n·p + w for each plane, so a positive sum means outside and a point exactly on a plane
    // counts as inside. Indices come out in ascending order, which the expected lists must follow
    // because the vectors are compared element by element.
    std::vector<int> out;
    for (int i = 0; i < ViewFrustum::PLANE_COUNT; ++i)
    {
        if (planes[i].xyz().dot(p) + planes[i].w > 0.0f)
            out.push_back(i);
    }
    return out;
}

// A point in the camera's own space with the ascending list of planes that must reject it; an
// empty list means the point is in view.
struct PointCase
{
    math::float3 point;
    std::vector<int> outside;
};

/** Points around a camera at rest at the origin looking along z (fov about 1.28 both ways). */
const std::vector<PointCase>& restPoints()
{
    // With the near plane at 1 and the far plane at 10000, depths 0.5 and 20000 each miss on one
    // plane only. At depth 5 the view reaches about 5 * 0.751 = 3.76 to each side, so an offset of
    // 100 is well outside. The last point breaks two planes at once.
    static const std::vector<PointCase> cases = {
        {math::float3(0.0f, 0.0f, 5.0f), {}},
        {math::float3(0.0f, 0.0f, 0.5f), {2}},
        {math::float3(0.0f, 0.0f, 20000.0f), {3}},
        {math::float3(-100.0f, 0.0f, 5.0f), {0}},
        {math::float3(100.0f, 0.0f, 5.0f), {1}},
        {math::float3(0.0f, 100.0f, 5.0f), {4}},
        {math::float3(0.0f, -100.0f, 5.0f), {5}},
        {math::float3(-100.0f, 100.0f, 5.0f), {0, 4}},
    };
    return cases;
}

// The default frustum holds its vertical fov, so an aspect of 1 brings the horizontal fov down to
// the same 1.28864. The side planes and the top and bottom planes then lie at equal angles, as
// restPoints() expects.
ViewFrustum squareFrustum()
{
    ViewFrustum f;
    f.setAspect(1.0f);
    return f;
}

} // namespace

TEST(ViewFrustum, FovConversions)
{
    ViewFrustum f;
    // Follows from the horizontal default: 2 * atan(tan(0.785) / 1.33) = 1.28864.
    EXPECT_NEAR(f.verticalFov(), 1.28864f, 1e-4f);
    EXPECT_NEAR(f.horizontalFov(), 1.57f, 1e-5f);
    EXPECT_TRUE(f.isVerticalFov());
    EXPECT_EQ(f.front(), 1.0f);
    EXPECT_EQ(f.back(), 10000.0f);
    EXPECT_EQ(f.aspect(), 1.33f);
    // Setting the horizontal fov also changes which of the two is held fixed. From here the
    // vertical one is derived through the aspect, so it is compared as a computed float while the
    // horizontal one must match exactly.
    f.setHorizontalFov(1.0f);
    EXPECT_EQ(f.horizontalFov(), 1.0f);
    EXPECT_FALSE(f.isVerticalFov());
    EXPECT_FLOAT_EQ(f.verticalFov(), 2.0f * std::atan(std::tan(0.5f) / 1.33f));

    const struct
    {
        float fov;
        float front;
        float aspect;
    } cases[] = {{1.57f, 1.0f, 1.33f}, {0.3f, 0.1f, 2.0f}, {2.5f, 10.0f, 0.5f}};
    // The expected relation, tan(v / 2) * aspect = tan(h / 2), has no front distance in it, so the
    // differing fronts must cancel out. Converting back must then return the starting angle.
    for (const auto& c : cases)
    {
        const float v = ViewFrustum::getVerticalFov(c.fov, c.front, c.aspect);
        EXPECT_FLOAT_EQ(std::tan(v / 2.0f) * c.aspect, std::tan(c.fov / 2.0f)) << c.fov;
        EXPECT_NEAR(ViewFrustum::getHorizontalFov(v, c.front, c.aspect), c.fov, 1e-5f) << c.fov;
    }
    float w = 0.0f;
    float h = 0.0f;
    float front = 0.0f;
    // The view size is measured on the front plane, so it grows with the front distance: 2 * 2 *
    // tan(0.5) is about 2.185 wide, and 2.185 / 1.33 is about 1.643 high.
    f.setFront(2.0f);
    f.getViewDimensions(&w, &h, &front);
    EXPECT_FLOAT_EQ(w, 4.0f * std::tan(0.5f));
    EXPECT_FLOAT_EQ(h, w / 1.33f);
    EXPECT_EQ(front, 2.0f);
}

TEST(ViewFrustum, PlanesOfACameraAtRestAndTurned)
{
    const ViewFrustum f = squareFrustum();
    math::float4 planes[6];
    f.getPlanes(math::float3x4(1.0f), planes);
    for (const PointCase& c : restPoints())
        EXPECT_EQ(outside(planes, c.point), c.outside) << c.point.x << " " << c.point.y << " " << c.point.z;

    // Turned a quarter about y (looking along +x) and moved: the same
    // points, carried along, fall outside the same planes.
    const math::float3x4 turned(math::float3x3(math::float3(0.0f, 1.0f, 0.0f), 1.5707964f),
                                math::float3(10.0f, -3.0f, 2.0f));
    // The point (0, 0, 5) is carried to (15, -3, 2): the turn takes +z to +x, then the offset is
    // added. A plane distance w that ignored the camera's position would fail here, though it
    // passes for the camera at the origin.
    f.getPlanes(turned, planes);
    for (const PointCase& c : restPoints())
        EXPECT_EQ(outside(planes, turned.transform(c.point)), c.outside) << c.point.x << " " << c.point.y;
    // The normals are of unit length and point out.
    for (const math::float4& p : planes)
        EXPECT_NEAR(p.xyz().length(), 1.0f, 1e-5f);
}

TEST(ViewFrustum, ShapesInsideStraddlingAndOutsideEachPlane)
{
    const ViewFrustum f = squareFrustum();
    math::float4 planes[6];
    f.getPlanes(math::float3x4(1.0f), planes);
    const math::float3 inside(0.0f, 0.0f, 5.0f);
    // Small enough to stay wholly beyond the plane that rejects the centre: around depth 0.5 the
    // box spans 0.25 to 0.75, still short of the near plane at 1.
    const math::float3 half(0.25f, 0.25f, 0.25f);
    for (const PointCase& c : restPoints())
    {
        // Points in view have no rejecting plane, and the corner point has two, where the index
        // kept depends on the search order. PlaneOrderForEveryCacheValue covers that one.
        if (c.outside.size() != 1)
            continue;
        const int plane = c.outside[0];
        // Wholly outside: rejected by that plane, whose index is kept.
        int cache = 0;
        EXPECT_EQ(ViewFrustum::testAABox(c.point - half, c.point + half, planes, cache), 0) << plane;
        EXPECT_EQ(cache, plane);
        // The cache is both input and output, so it is put back before each shape; otherwise the
        // index left by the previous test would steer this one.
        cache = 0;
        // The same box as above, given as local corners and a translation, so both box tests must
        // agree.
        EXPECT_EQ(ViewFrustum::testOBox(math::float3x4(math::float3x3(1.0f), c.point), -half, half, planes, cache), 0);
        EXPECT_EQ(cache, plane);
        cache = 0;
        EXPECT_EQ(ViewFrustum::testSphere(math::float3x4(math::float3x3(1.0f), c.point), 0.25f, planes, cache), 0);
        EXPECT_EQ(cache, plane);

        // Straddling from inside to outside: passes and leaves the cache.
        math::float3 lo(std::fmin(inside.x, c.point.x), std::fmin(inside.y, c.point.y), std::fmin(inside.z, c.point.z));
        // Taking the smaller and larger coordinates keeps lo <= hi whichever side the outer point
        // is on. The box may have no thickness along an axis, which the tests must accept.
        math::float3 hi(std::fmax(inside.x, c.point.x), std::fmax(inside.y, c.point.y), std::fmax(inside.z, c.point.z));
        // Any valid index would do; it has to come back unchanged because only a rejection writes
        // the cache.
        cache = 5;
        EXPECT_EQ(ViewFrustum::testAABox(lo, hi, planes, cache), 1) << plane;
        EXPECT_EQ(ViewFrustum::testOBox(math::float3x4(1.0f), lo, hi, planes, cache), 1) << plane;
        EXPECT_EQ(cache, 5);
    }
    // Shapes wholly inside pass all six planes and, like the straddling ones, leave the cache
    // alone.
    int cache = 3;
    EXPECT_EQ(ViewFrustum::testAABox(inside - half, inside + half, planes, cache), 1);
    EXPECT_EQ(ViewFrustum::testSphere(math::float3x4(math::float3x3(1.0f), inside), 0.25f, planes, cache), 1);
    EXPECT_EQ(cache, 3);
}

TEST(ViewFrustum, PlaneOrderForEveryCacheValue)
{
    const ViewFrustum f = squareFrustum();
    math::float4 planes[6];
    f.getPlanes(math::float3x4(1.0f), planes);
    // A point left of and above the view: planes 0 and 4 both reject it.
    const math::float3 p(-100.0f, 100.0f, 5.0f);
    const math::float3 half(0.25f, 0.25f, 0.25f);
    // The rows fix the search order from each starting plane. The box results match a walk
    // downwards from the cached plane: 3, 2, 1, 0 stops at 0, and 5, 4 stops at 4. The sphere
    // results match a walk upwards that wraps: 1, 2, 3, 4 stops at 4, and 5, 0 stops at 0.
    const struct
    {
        int cache;
        int box;
        int sphere;
    } cases[] = {{0, 0, 0}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 4, 4}, {5, 4, 0}};
    for (const auto& c : cases)
    {
        int cache = c.cache;
        // Only the index kept is of interest here, so the result is dropped.
        ViewFrustum::testAABox(p - half, p + half, planes, cache);
        EXPECT_EQ(cache, c.box) << "box, cache " << c.cache;
        cache = c.cache;
        ViewFrustum::testOBox(math::float3x4(math::float3x3(1.0f), p), -half, half, planes, cache);
        EXPECT_EQ(cache, c.box) << "oriented box, cache " << c.cache;
        cache = c.cache;
        ViewFrustum::testSphere(math::float3x4(math::float3x3(1.0f), p), 0.25f, planes, cache);
        EXPECT_EQ(cache, c.sphere) << "sphere, cache " << c.cache;
    }
}

TEST(ViewFrustum, ScaledShapesGrowWithTheirTransform)
{
    const ViewFrustum f = squareFrustum();
    math::float4 planes[6];
    f.getPlanes(math::float3x4(1.0f), planes);
    // 1.5 left of the left plane at depth 10 (its distance is measured along the normal).
    const float t = std::tan(f.horizontalFov() / 2.0f);
    const float distance = 1.5f;
    // Dividing by the cosine turns a distance along the normal into one along x. With t about
    // 0.751 the cosine is about 0.80, so x is about -7.51 - 1.88 = -9.39.
    const math::float3 centre(-(10.0f * t) - distance / std::cos(std::atan(t)), 0.0f, 10.0f);
    math::float3x3 stretch(1.0f);
    // Stretches y only, a direction that lies within the left plane. The sphere still grows to
    // radius 2, more than the 1.5 gap, because its radius follows the largest scale.
    stretch(1, 1) = 2.0f;
    int cache = 0;
    EXPECT_EQ(ViewFrustum::testSphere(math::float3x4(math::float3x3(1.0f), centre), 1.0f, planes, cache), 0);
    EXPECT_EQ(ViewFrustum::testSphere(math::float3x4(stretch, centre), 1.0f, planes, cache), 1)
        << "scaled by 2 on one axis: tested with twice the radius";
    // The box keeps its true shape: its reach along the plane's normal is 0.80 + 0.60 = 1.40
    // whatever its height, less than 1.5, so it stays outside.
    EXPECT_EQ(ViewFrustum::testOBox(math::float3x4(stretch, centre), math::float3(-1.0f, -1.0f, -1.0f),
                                    math::float3(1.0f, 1.0f, 1.0f), planes, cache),
              0);
    math::float3x3 wide(1.0f);
    // Widened along x, the box reaches 2 * 0.80 + 0.60 = 2.20 towards the plane, more than 1.5,
    // and now crosses it.
    wide(0, 0) = 2.0f;
    EXPECT_EQ(ViewFrustum::testOBox(math::float3x4(wide, centre), math::float3(-1.0f, -1.0f, -1.0f),
                                    math::float3(1.0f, 1.0f, 1.0f), planes, cache),
              1);
}
