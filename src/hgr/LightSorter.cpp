/*
 * Takes a snapshot of light positions and answers which lights are nearest to a point.
 * collectLights() fills m_data; a query then refreshes the distances there, sorts pointers to the
 * entries and copies the nearest lights to m_lights. A light that moves afterwards keeps its old
 * position here until it is collected again.
 */
#include "hgr/LightSorter.h"
#include "lang/algorithm.h"

namespace hgr
{

namespace
{

class NearerFirst
{
public:
    bool operator()(const LightSorter::LightData* a, const LightSorter::LightData* b) const
    {
        // Squared distances order like distances (4 < 9 as 2 < 3) and need no root.
        return a->distanceSquared < b->distanceSquared;
    }
};

} // namespace

LightSorter::LightSorter()
{
}

LightSorter::~LightSorter()
{
}

void LightSorter::addLight(Light* light)
{
    LightData data;
    data.light = light;
    data.position = light->worldTransform().translation();
    m_data.add(data);
}

void LightSorter::collectLights(Node* root)
{
    m_data.clear();
    m_sort.clear();
    for (Node* n = root; n != nullptr; n = n->next(root))
    {
        if (n->enabled() && n->classId() == Node::LIGHT_CLASS)
        {
            Light* light = dynamic_cast<Light*>(n);
            if (light != nullptr)
                addLight(light);
        }
    }
}

void LightSorter::removeLights()
{
    m_lights.clear();
    m_data.clear();
    m_sort.clear();
}

const lang::Array<Light*>& LightSorter::getLightsByDistance(const math::float3& point, int max)
{
    m_sort.clear();
    for (int i = 0; i < m_data.size(); ++i)
    {
        LightData& data = m_data[i];
        data.distanceSquared = (data.position - point).lengthSquared();
        // Points into m_data, so the list is rebuilt on every query and cleared whenever m_data
        // is.
        m_sort.add(&data);
    }
    if (m_sort.size() > 1)
        lang::quicksort(&m_sort[0], &m_sort[0] + m_sort.size(), NearerFirst());
    m_lights.clear();
    const int n = max < m_sort.size() ? max : m_sort.size();
    for (int i = 0; i < n; ++i)
        m_lights.add(m_sort[i]->light);
    return m_lights;
}

} // hgr
