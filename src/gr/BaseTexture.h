#ifndef GR_BASETEXTURE_H
#define GR_BASETEXTURE_H

#include "gr/ContextObject.h"

namespace gr
{

class SurfaceFormat;

/** Common base of the texture kinds: a size and a pixel format. */
class BaseTexture :
    public ContextObject
{
public:
    /** The class id comes from the derived class. */
    explicit BaseTexture(ClassId classId);
    ~BaseTexture() override;

    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual SurfaceFormat format() const = 0;
};

} // namespace gr

#endif // GR_BASETEXTURE_H
