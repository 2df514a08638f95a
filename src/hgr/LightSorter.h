#ifndef HGR_LIGHTSORTER_H
#define HGR_LIGHTSORTER_H

#include "hgr/Light.h"
#include "lang/Array.h"
#include "lang/Ptr.h"
#include "math/float3.h"

namespace hgr
{

class Node;

/**
 * Orders the lights of a scene by their distance from a point. The
 * positions are those of the lights when they were added.
 */
class LightSorter
{
public:
    /** One light added. */
    class LightData
    {
    public:
        float distanceSquared = 0.0f;
        lang::Ptr<Light> light;
        math::float3 position;
    };

    /** All lists empty. */
    LightSorter();
    ~LightSorter();

    /** Adds the light (referenced) with its current world position. */
    void addLight(Light* light);
    /** Empties the lights, then adds every enabled light of the subtree of root, in pre-order. */
    void collectLights(Node* root);
    /** Empties all lists, dropping the references to the lights. */
    void removeLights();

    /**
     * The max lights nearest to point (nearest first), from the positions
     * stored when they were added. The list stays valid until the next call
     * or removeLights().
     */
    const lang::Array<Light*>& getLightsByDistance(const math::float3& point, int max);

    /** The result of the last getLightsByDistance. */
    const lang::Array<Light*>& lights() const           {return m_lights;}
    /** The number of lights added. */
    int count() const                                   {return m_data.size();}

    LightSorter(const LightSorter&) = delete;
    LightSorter& operator=(const LightSorter&) = delete;

private:
    lang::Array<Light*> m_lights;
    lang::Array<LightData> m_data;
    lang::Array<LightData*> m_sort;
};

} // hgr

#endif // HGR_LIGHTSORTER_H
