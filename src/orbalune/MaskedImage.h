#ifndef ORBALUNE_MASKEDIMAGE_H
#define ORBALUNE_MASKEDIMAGE_H

#include "lang/Array.h"
#include "lang/Object.h"
#include "lang/Ptr.h"
#include "math/float4.h"

namespace game
{
class Sprite;
}

namespace gr
{
class Context;
class Image;
class Shader;
}

namespace orbalune
{

/**
 * The batch of masked sprites of one frame: each sprite takes its shape
 * from its sheet image (the mask) and its colour from a base image that
 * repeats across the world, so the pattern runs on from one shape to the
 * next. Vertices are computed on the CPU in clip space and kept in one
 * group per (base image, mask image) pair, in order of first use; render()
 * draws each group as one primitive with one two-texture shader call, with
 * its own textures, and empties the batch.
 *
 * The shader follows the device's platform: "sprite-straightalpha" on
 * platforms 1 and 6 (OpenGL ES 1.1), "2d-sprite-alpha-masked" on 5 and 7,
 * none elsewhere (masked sprites are then skipped). Renderer thread only.
 */
class MaskedImage :
    public lang::Object
{
public:
    /** Creates the platform's shader; a missing template throws out of here. */
    explicit MaskedImage(gr::Context* device);
    ~MaskedImage() override;

    MaskedImage(const MaskedImage&) = delete;
    MaskedImage& operator=(const MaskedImage&) = delete;

    /**
     * Adds the sprite at (x, y) under the device's current 2D render state,
     * its base image laid out in the coordinates given here. A sprite whose
     * four corners lie entirely off screen is not added.
     */
    void add(float x, float y, gr::Image* baseImage, game::Sprite* sprite);

    /** Draws every group with its textures and empties the batch. */
    void render();

    /** The groups (image pairs) held, and the vertices of all of them. */
    int groups() const                          {return m_used;}
    int vertices() const;
    /** Group g's data (6 vertices a sprite): clip-space positions, base and mask coordinates. */
    const lang::Array<math::float4>& positions(int g) const {return m_groups[g].positions;}
    const lang::Array<math::float4>& baseCoordinates(int g) const {return m_groups[g].base;}
    const lang::Array<math::float4>& maskCoordinates(int g) const {return m_groups[g].mask;}
    gr::Image* baseImage(int g) const           {return m_groups[g].baseImage;}
    gr::Image* maskImage(int g) const           {return m_groups[g].maskImage;}

    gr::Context* device() const                 {return m_device;}

private:
    struct Group
    {
        gr::Image* baseImage = nullptr;
        gr::Image* maskImage = nullptr;
        lang::Array<math::float4> positions;
        lang::Array<math::float4> base;
        lang::Array<math::float4> mask;
    };

    Group& groupOf(gr::Image* baseImage, gr::Image* maskImage);
    void renderGroup(const Group& group);

    gr::Context* m_device;
    lang::Ptr<gr::Shader> m_shader;
    // Groups stay allocated between frames; m_used of them hold this frame's sprites.
    lang::Array<Group> m_groups;
    int m_used;
};

} // orbalune

#endif // ORBALUNE_MASKEDIMAGE_H
