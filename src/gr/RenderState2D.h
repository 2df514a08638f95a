#ifndef GR_RENDERSTATE2D_H
#define GR_RENDERSTATE2D_H

#include "gr/Rect.h"

namespace gr
{

/**
 * The state of 2D drawing, a plain record copied as a whole: the clip
 * rectangle, a 2x2 matrix applied around a pivot, a translation, the global
 * scale from logical pixels to clip space, the global alpha, and six option
 * fields that only split 2D batches (every writer writes their defaults).
 * How the drawing operations use each field is told by EGL_RenderBatcher.
 */
class RenderState2D
{
public:
    /** Clip rectangle of 2D drawing in logical pixels; (-32000, -32000, 32000, 32000). */
    Rect clip;
    /** 2x2 matrix applied around the pivot; identity. */
    float m00;
    float m01;
    float m10;
    float m11;
    /** Translation in logical pixels; 0. */
    float tx;
    float ty;
    /** Global scale, applied when logical pixels become clip coordinates; 1. */
    float sx;
    float sy;
    /** Pivot, relative to the drawn item's origin; 0. */
    float px;
    float py;
    /** Read by nothing; 0. */
    float spare0;
    float spare1;
    /** Batch key only: true, 1, 5, false, 0, 0. */
    bool option0;
    int option1;
    int option2;
    bool option3;
    int option4;
    float option5;
    /** Global alpha factor; 1. */
    float alpha;
    /** Rotation in radians the matrix was built from; 0 lets image drawing skip matrix and pivot. */
    float rotation;

    /** The defaults listed above. */
    RenderState2D();
};

} // gr

#endif // GR_RENDERSTATE2D_H
