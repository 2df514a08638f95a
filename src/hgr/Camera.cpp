/*
 * Drives one camera's frame from a node list to ordered draw calls. render(device) adjusts the
 * field of view and, on PLATFORM_N3D, the x axis through scope objects, then has PipeSetup fill
 * the node and light lists. cacheTransforms stores the world matrices and the view matrix,
 * cullVisuals uses them to build a sorted list of visible visuals, and the ranged render walks
 * that list once per accepted priority. The order matters, because culling relies on the
 * transforms cached just before it for the same node list.
 */
#include "hgr/Camera.h"
#include "gr/Context.h"
#include "hgr/Light.h"
#include "hgr/PipeSetup.h"
#include "hgr/Visual.h"
#include "lang/algorithm.h"
#include "math/float2.h"

namespace hgr
{

namespace
{

/** Mirrors the camera's x axis for the device's platform 4 while it lives, and mirrors it back. */
class PlatformMirror
{
public:
    // On other platforms m_camera stays null, which makes both the constructor and the destructor
    // do nothing.
    PlatformMirror(Camera* camera, gr::Context* device) :
        m_camera(device->platform() == gr::Context::PLATFORM_N3D ? camera : nullptr)
    {
        if (m_camera != nullptr)
            m_camera->mirrorXAxis();
    }

    ~PlatformMirror()
    {
        if (m_camera != nullptr)
            m_camera->mirrorXAxis();
    }

    // A copy would run the destructor a second time and leave the camera mirrored.
    PlatformMirror(const PlatformMirror&) = delete;
    PlatformMirror& operator=(const PlatformMirror&) = delete;

private:
    Camera* m_camera;
};

/** Sets the camera's current light sorter for the scope of a drawing. */
class CurrentLights
{
public:
    CurrentLights(LightSorter*& slot, LightSorter* lights) :
        m_slot(slot)
    {
        m_slot = lights;
    }

    ~CurrentLights()
    {
        // Back to null, so that the camera keeps no pointer to the caller's sorter after the
        // drawing and getLightsSortedByDistance returns the empty list.
        m_slot = nullptr;
    }

    CurrentLights(const CurrentLights&) = delete;
    CurrentLights& operator=(const CurrentLights&) = delete;

private:
    LightSorter*& m_slot;
};

const lang::Array<Light*>& noLights()
{
    static const lang::Array<Light*> none;
    return none;
}

} // namespace

void Camera::Statistics::reset()
{
    visualsConsidered = 0;
    visualsVisible = 0;
}

// Changes the angle on the axis the frustum is defined by and remembers that axis and the original
// angle, so the destructor restores the exact value instead of inverting the formula. An angle of
// 0.8 with scale 1.5 and bias 0.1 becomes 1.3 for the frame.
Camera::FrameFov::FrameFov(Camera* camera, gr::Context* device) :
    m_camera(camera),
    m_vertical(camera->m_frustum.isVerticalFov())
{
    const math::float2& scaleBias = device->getFovScaleBias();
    if (m_vertical)
    {
        m_fov = camera->verticalFov();
        camera->setVerticalFov(m_fov * scaleBias.x + scaleBias.y);
    }
    else
    {
        m_fov = camera->horizontalFov();
        camera->setHorizontalFov(m_fov * scaleBias.x + scaleBias.y);
    }
}

Camera::FrameFov::~FrameFov()
{
    if (m_vertical)
        m_camera->setVerticalFov(m_fov);
    else
        m_camera->setHorizontalFov(m_fov);
}

Camera::Camera() :
    m_worldTm(1.0f),
    m_viewTm(1.0f),
    m_customProjection(1.0f),
    m_viewProjTm(1.0f),
    m_currentLightSorter(nullptr),
    m_projectionType(PROJECTION_PERSPECTIVE)
{
    setClassId(CAMERA_CLASS);
}

// The light sorter pointer belongs to a drawing in progress on the other camera, so the copy
// starts without one. The per-frame work lists are not copied either; render(device) fills them
// again.
Camera::Camera(const Camera& other) :
    Node(other),
    m_frustum(other.m_frustum),
    m_worldTm(other.m_worldTm),
    m_viewTm(other.m_viewTm),
    m_customProjection(other.m_customProjection),
    m_viewProjTm(other.m_viewProjTm),
    m_currentLightSorter(nullptr),
    m_projectionType(other.m_projectionType)
{
    setClassId(CAMERA_CLASS);
}

Camera::~Camera()
{
}

Node* Camera::clone() const
{
    return new Camera(*this);
}

void Camera::setPerspectiveProjection()
{
    m_projectionType = PROJECTION_PERSPECTIVE;
}

void Camera::setOrthographicProjection()
{
    m_projectionType = PROJECTION_ORTHOGRAPHIC;
}

void Camera::setCustomProjection(const math::float4x4& projection)
{
    m_customProjection = projection;
    m_projectionType = PROJECTION_CUSTOM;
}

// Computed from the current world transform on each call, whereas m_viewTm is the snapshot taken
// by cacheTransforms.
math::float3x4 Camera::viewTransform() const
{
    return worldTransform().inverse();
}

// Negating the first column is its own inverse, so a second call restores the transform;
// PlatformMirror depends on this.
void Camera::mirrorXAxis()
{
    math::float3x4 tm = transform();
    tm.setColumn(0, -tm.getColumn(0));
    setTransform(tm);
}

void Camera::cacheTransforms(gr::Context* device, const lang::Array<Node*>& nodes)
{
    m_worldTransforms.clear();
    for (int i = 0; i < nodes.size(); ++i)
    {
        Node* node = nodes[i];
        node->setTransformIndex(i);
        const Node* parent = node->parent();
        const int parentIndex = parent != nullptr ? parent->transformIndex() : -1;
        // The cached parent matrix is reused only when the parent stands earlier in this same
        // list. Comparing nodes[parentIndex] with the parent rejects an index left over from
        // another list; such nodes fall back to worldTransform().
        if (parent == nullptr)
            m_worldTransforms.add(node->transform());
        else if (parentIndex >= 0 && parentIndex < i && nodes[parentIndex] == parent)
            m_worldTransforms.add(m_worldTransforms[parentIndex] * node->transform());
        else
            m_worldTransforms.add(node->worldTransform());
    }
    // Applied after the whole list is done: inside the loop above, a child would receive the
    // custom matrix once through its parent and once more itself.
    if (device->customModelTransformEnabled())
    {
        const math::float3x4& custom = device->customModelTransform();
        for (int i = 0; i < m_worldTransforms.size(); ++i)
            m_worldTransforms[i] = custom * m_worldTransforms[i];
    }

    m_frustum.setAspect(device->aspect());
    m_worldTm = worldTransform();
    m_viewTm = m_worldTm.inverse();

    switch (m_projectionType)
    {
    case PROJECTION_PERSPECTIVE:
        device->setPerspectiveProjection(horizontalFov(), front(), back(), m_frustum.aspect());
        break;
    case PROJECTION_ORTHOGRAPHIC:
        device->setOrthographicProjection();
        break;
    case PROJECTION_CUSTOM:
        device->setProjection(m_customProjection);
        break;
    }
    // Reads the projection back from the device, so it has to follow the switch above. On
    // PLATFORM_N3D m_viewProjTm keeps its previous value.
    if (device->platform() != gr::Context::PLATFORM_N3D)
        m_viewProjTm = device->projectionTransform() * m_viewTm;
}

void Camera::cullVisuals(const lang::Array<Node*>& nodes, lang::Array<Visual*>& out)
{
    math::float4 planes[ViewFrustum::PLANE_COUNT];
    m_frustum.getPlanes(m_worldTm, planes);
    m_depthList.clear();
    out.clear();
    m_statistics.reset();

    // Row 2 of the view matrix is enough to get a point's view-space z without transforming the
    // whole point.
    const math::float4 zRow = m_viewTm.getRow(2);
    for (int i = 0; i < nodes.size(); ++i)
    {
        Node* node = nodes[i];
        const int classId = node->classId();
        if (!node->enabled() || classId < VISUAL_CLASS_FIRST || classId > VISUAL_CLASS_LAST)
            continue;
        Visual* visual = dynamic_cast<Visual*>(node);
        if (visual == nullptr)
            continue;
        ++m_statistics.visualsConsidered;

        // A node not gathered by the last cacheTransforms has no cached transform.
        const int tmIndex = visual->transformIndex();
        const bool cached = tmIndex >= 0 && tmIndex < m_worldTransforms.size() && tmIndex < nodes.size() &&
                            nodes[tmIndex] == node;
        const math::float3x4 world = cached ? m_worldTransforms[tmIndex] : visual->worldTransform();

        // Under orthographic projection, and for unbounded visuals, the frustum test is skipped
        // and the visual is kept.
        if (m_projectionType != PROJECTION_ORTHOGRAPHIC && !visual->isUnbounded())
        {
            const int inside =
                visual->isBoundWorld()
                    ? ViewFrustum::testAABox(visual->boundBoxMin(), visual->boundBoxMax(), planes,
                                             visual->planeCache())
                    : ViewFrustum::testOBox(world, visual->boundBoxMin(), visual->boundBoxMax(), planes,
                                            visual->planeCache());
            if (!inside)
                continue;
        }

        VisualSorter entry;
        entry.visual = visual;
        // Measures the visual's origin, not the centre of its box: a row of (0, 0, 1, -5) and a
        // translation of (2, 3, 12) give 12 - 5 = 7.
        entry.depth = zRow.xyz().dot(world.translation()) + zRow.w;
        m_depthList.add(entry);
        ++m_statistics.visualsVisible;
    }

    // The size check also avoids taking the address of element 0 in an empty list.
    if (m_depthList.size() > 1)
        lang::quicksort(&m_depthList[0], &m_depthList[0] + m_depthList.size());
    for (int i = 0; i < m_depthList.size(); ++i)
        out.add(m_depthList[i].visual);
}

void Camera::render(gr::Context* device, int minPriority, int maxPriority, const lang::Array<Visual*>& visuals,
                    const lang::Array<int>& priorities, LightSorter* lights)
{
    CurrentLights current(m_currentLightSorter, lights);
    for (int k = 0; k < priorities.size(); ++k)
    {
        const int priority = priorities[k];
        if (priority < minPriority || priority > maxPriority)
            continue;
        // Odd priorities draw the depth-sorted list back to front of its order, even ones from its
        // start. The bit test holds for negative numbers too: -3 & 1 is 1.
        if (priority & 1)
        {
            for (int i = visuals.size() - 1; i >= 0; --i)
                visuals[i]->render(device, this, priority);
        }
        else
        {
            for (int i = 0; i < visuals.size(); ++i)
                visuals[i]->render(device, this, priority);
        }
    }
}

void Camera::render(gr::Context* device)
{
    // Both scope objects must exist before cacheTransforms reads the camera, and they undo their
    // changes in reverse order on return, mirror first and field of view second.
    FrameFov fov(this, device);
    PlatformMirror mirror(this, device);
    PipeSetup::getNodes(this, m_nodes);
    PipeSetup::getLights(m_nodes, m_lightSorter);
    cacheTransforms(device, m_nodes);
    cullVisuals(m_nodes, m_visuals);
    PipeSetup::getShaders(m_visuals, m_shaders);
    PipeSetup::getPriorities(m_shaders, m_priorities);
    render(device, -100, 100, m_visuals, m_priorities, &m_lightSorter);
}

// Yields lights only while a ranged render with a non-null sorter is running, which is when
// visuals are drawn; otherwise the shared empty list is returned.
const lang::Array<Light*>& Camera::getLightsSortedByDistance(const math::float3& point) const
{
    if (m_currentLightSorter == nullptr)
        return noLights();
    return m_currentLightSorter->getLightsByDistance(point, 8);
}

} // hgr
