#ifndef GR_SHADERPASSES_H
#define GR_SHADERPASSES_H

#include "gr/Primitive.h"
#include "gr/Shader.h"

namespace gr
{

/**
 * Renders the primitive once in each of the passes that the shader's
 * begin() returned, then ends the shader.
 */
inline void renderPasses(Shader* shader, Primitive* primitive, int passes)
{
    for (int i = 0; i < passes; ++i)
    {
        shader->beginPass(i);
        primitive->render();
        shader->endPass();
    }
    shader->end();
}

} // gr

#endif // GR_SHADERPASSES_H
