#ifndef GR_CUBETEXTURE_H
#define GR_CUBETEXTURE_H

#include "gr/BaseTexture.h"

namespace gr
{

/**
 * A cube texture of the device: six square faces. The GLES device creates
 * none (createCubeTexture always throws); the class exists for the
 * interface of the device and of the resource manager.
 */
class CubeTexture :
    public BaseTexture
{
public:
    /** Class id 3, the one the other resources leave free. */
    CubeTexture() :
        BaseTexture(static_cast<ClassId>(3))
    {
    }

    ~CubeTexture() override
    {
    }
};

} // namespace gr

#endif // GR_CUBETEXTURE_H
