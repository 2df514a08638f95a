/*
 * Supplies the parts of the device that need no graphics API: platform names, counters, the scene
 * scope, the aspect ratio and point rotation. They rest on the virtual width(), height(),
 * platform() and orientation() of the derived device. RenderScene pairs beginScene() with
 * endScene(), even when an exception leaves the scope.
 */
#include "gr/Context.h"

namespace gr
{

// The order must follow PlatformType, since getString() indexes by the enum value.
const char* const PLATFORM_NAME[Context::PLATFORM_COUNT] =
{
    "dx", "egl", "psp", "sw", "n3d", "gles2", "gl1", "gl2"
};

const char* const PLATFORM_DESC[Context::PLATFORM_COUNT] =
{
    "DirectX",
    "OpenGL ES 1.1",
    "Playstation Portable",
    "Software Renderer",
    "Nokia N3D",
    "OpenGL ES 2.0",
    "OpenGL 1.4",
    "OpenGL 2.0"
};

Context::Statistics::Statistics()
{
    reset();
}

void Context::Statistics::reset()
{
    reserved0 = 0;
    reserved1 = 0;
    verticesDrawn = 0;
    primitivesDrawn = 0;
    drawCalls = 0;
    texturedQuads = 0;
    texturedBatches = 0;
    textureMemory = 0;
    textures = 0;
    imageMemory = 0;
    images = 0;
}

Context::RenderScene::RenderScene(Context* context) :
    m_context(context)
{
    m_context->beginScene();
}

Context::RenderScene::~RenderScene()
{
    m_context->endScene();
}

Context::Context() :
    m_textureShadowing(false)
{
}

Context::~Context()
{
}

void Context::hibernateContext()
{
}

void Context::resumeContext()
{
}

float Context::aspect() const
{
    // Converted before dividing, so 800 by 600 gives 1.33 and not 1.
    return static_cast<float>(width()) / static_cast<float>(height());
}

const char* Context::getString(PlatformType platform)
{
    // (a value outside the table names no platform)
    return platform >= 0 && platform < PLATFORM_COUNT ? PLATFORM_NAME[platform] : "";
}

const char* Context::getDescription(PlatformType platform)
{
    return platform >= 0 && platform < PLATFORM_COUNT ? PLATFORM_DESC[platform] : "";
}

const char* Context::platformString() const
{
    return getString(platform());
}

void Context::transformPointToScreen(int& x, int& y) const
{
    // Both inputs are copied because x is overwritten before y is computed. With ORIENTATION_90
    // and height() 320, (10, 20) becomes (20, 310).
    const int x0 = x;
    const int y0 = y;
    switch (orientation())
    {
    case ORIENTATION_90:
        x = y0;
        y = height() - x0;
        break;
    case ORIENTATION_180:
        x = width() - x0;
        y = height() - y0;
        break;
    case ORIENTATION_270:
        x = width() - y0;
        y = x0;
        break;
    default:
        break;
    }
}

} // gr
