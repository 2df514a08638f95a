#ifndef HGR_LIGHT_H
#define HGR_LIGHT_H

#include "hgr/Node.h"

namespace hgr
{

/**
 * A light of a scene: a node of class id 64 whose world position the light
 * sorters order by distance. What a shader does with lights is the
 * shader's own business.
 */
class Light :
    public Node
{
public:
    /** Enabled, class id 64. */
    Light();
    /** The node copy (children cloned). */
    Light(const Light& other);
    ~Light() override;

    Node* clone() const override;
};

} // hgr

#endif // HGR_LIGHT_H
