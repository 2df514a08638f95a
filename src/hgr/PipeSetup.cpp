/*
 * Collects what a camera's tree holds and reduces it to what drawing needs. setup runs the steps
 * in a fixed order: the tree's nodes give the lights and the culled list of visuals, the visuals
 * give the shaders, and the shaders the priorities. A device counter recorded as the last step
 * lets valid tell whether it has changed since.
 */
#include "hgr/PipeSetup.h"
#include "gr/Context.h"
#include "gr/Shader.h"
#include "hgr/Camera.h"
#include "hgr/Light.h"
#include "hgr/Visual.h"
#include "lang/algorithm.h"

#include <functional>

namespace hgr
{

namespace
{

class AddressOrder
{
public:
    // std::less orders unrelated pointers consistently, which a plain < does not promise.
    bool operator()(const gr::Shader* a, const gr::Shader* b) const
    {
        return std::less<const gr::Shader*>()(a, b);
    }
};

} // namespace

PipeSetup::PipeSetup(gr::Context* device) :
    m_recorded(-1),
    m_device(device)
{
}

PipeSetup::~PipeSetup()
{
}

void PipeSetup::setup(Camera* camera)
{
    // Held until setup returns, so the culling below runs with the adjusted field of view.
    Camera::FrameFov fov(camera, m_device);
    getNodes(camera, m_nodes);
    getLights(m_nodes, m_lightSorter);
    camera->cacheTransforms(m_device, m_nodes);
    camera->cullVisuals(m_nodes, m_visuals);
    getShaders(m_visuals, m_shaders);
    getPriorities(m_shaders, m_priorities);
    m_recorded = m_device->statistics().reserved0;
}

bool PipeSetup::valid() const
{
    return m_device->statistics().reserved0 == m_recorded;
}

void PipeSetup::setTechnique(const char* name)
{
    for (int i = 0; i < m_shaders.size(); ++i)
        m_shaders[i]->setTechnique(name);
}

void PipeSetup::getNodes(Node* node, lang::Array<Node*>& out)
{
    out.clear();
    // Starting at the root makes the list the same for whichever node of the tree is passed.
    Node* root = node->root();
    for (Node* n = root; n != nullptr; n = n->next(root))
        out.add(n);
}

void PipeSetup::getLights(const lang::Array<Node*>& nodes, LightSorter& sorter)
{
    sorter.removeLights();
    for (int i = 0; i < nodes.size(); ++i)
    {
        Node* node = nodes[i];
        if (node->enabled() && node->classId() == Node::LIGHT_CLASS)
        {
            Light* light = dynamic_cast<Light*>(node);
            if (light != nullptr)
                sorter.addLight(light);
        }
    }
}

void PipeSetup::getShaders(const lang::Array<Visual*>& visuals, lang::Array<gr::Shader*>& out)
{
    out.clear();
    for (int i = 0; i < visuals.size(); ++i)
        visuals[i]->getShaders(out);
    // Equal pointers must become neighbours for the pass below; the size test also keeps &out[0]
    // off an empty list.
    if (out.size() > 1)
        lang::quicksort(&out[0], &out[0] + out.size(), AddressOrder());
    // Each shader once; a visual without a shader draws nothing and lists none.
    int kept = 0;
    for (int i = 0; i < out.size(); ++i)
    {
        if (out[i] != nullptr && (kept == 0 || out[kept - 1] != out[i]))
            out[kept++] = out[i];
    }
    out.resize(kept);
}

void PipeSetup::getPriorities(const lang::Array<gr::Shader*>& shaders, lang::Array<int>& out)
{
    out.clear();
    for (int i = 0; i < shaders.size(); ++i)
    {
        if (shaders[i] == nullptr)
            continue;
        const int priority = shaders[i]->priority();
        // Drops runs early and leaves the rest until after sorting: 5, 5, 3, 5 becomes 5, 3, 5,
        // then 5, 5, 3 and finally 5, 3.
        if (out.size() > 0 && out[out.size() - 1] == priority)
            continue;
        out.add(priority);
    }
    if (out.size() > 1)
        lang::quicksort(&out[0], &out[0] + out.size(), lang::greater<int>());
    int kept = 0;
    for (int i = 0; i < out.size(); ++i)
    {
        if (kept == 0 || out[kept - 1] != out[i])
            out[kept++] = out[i];
    }
    out.resize(kept);
}

} // hgr
