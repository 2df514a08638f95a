/*
 * Starts 2D drawing from a neutral state: identity matrix, no translation, unit scale, full alpha,
 * and a clip rectangle far wider than usual coordinates.
 */
#include "gr/RenderState2D.h"

namespace gr
{

RenderState2D::RenderState2D() :
    clip(-32000, -32000, 32000, 32000),
    m00(1.0f),
    m01(0.0f),
    m10(0.0f),
    m11(1.0f),
    tx(0.0f),
    ty(0.0f),
    sx(1.0f),
    sy(1.0f),
    px(0.0f),
    py(0.0f),
    spare0(0.0f),
    spare1(0.0f),
    option0(true),
    option1(1),
    option2(5),
    option3(false),
    option4(0),
    option5(0.0f),
    alpha(1.0f),
    rotation(0.0f)
{
}

} // gr
