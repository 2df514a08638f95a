#ifndef GR_GRAPHICSEXCEPTION_H
#define GR_GRAPHICSEXCEPTION_H

#include "lang/Exception.h"

namespace gr
{

/**
 * Failure of the rendering device: an unknown surface format or shader
 * template, an unsupported resource kind, a texture larger than the GL
 * allows, a framebuffer object that GL reports incomplete.
 */
class GraphicsException :
    public lang::Exception
{
public:
    GraphicsException();
    explicit GraphicsException(const lang::Format& message);
};

} // gr

#endif // GR_GRAPHICSEXCEPTION_H
