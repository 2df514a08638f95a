#ifndef GR_EGL_CREATESHADERS_H
#define GR_EGL_CREATESHADERS_H

namespace gr
{

class EGL_Context;

/**
 * Registers the twelve fixed-function shader templates of the device, in
 * this order: "unlit-plain", "unlit-tex", "unlit-tex-alpha", "diff-plain",
 * "diff-tex", "diff-tex-alpha", "sprite", "sprite-alpha",
 * "sprite-straightalpha", "sprite-plain", "sprite-alphaplain",
 * "lines-debug".
 */
void createShaders(EGL_Context* context);

} // namespace gr

#endif // GR_EGL_CREATESHADERS_H
