// Drawing of the game world: the object passes under the camera, the 2D
// primitives, the render state, the background colour, the shot trails,
// the particle calls and the wrapping of texts into lines.
#include "orbalune/GameLua.h"

#include <cmath>

#include "framework/App.h"
#include "framework/FrameProbe.h"
#include "framework/OSInterface.h"
#include "game/Anchor.h"
#include "game/Resources.h"
#include "game/Sprite.h"
#include "game/SpriteSheet.h"
#include "gr/Context.h"
#include "gr/Image.h"
#include "gr/RenderState2D.h"
#include "gr/Texture.h"
#include "lang/ByteTempBuffer.h"
#include "lang/Format.h"
#include "lang/throwError.h"
#include "lua/LuaException.h"
#include "lua/LuaTable.h"
#include "math/float4.h"
#include "orbalune/MaskedImage.h"
#include "orbalune/Particles.h"
#include "orbalune/DrawingState.h"
#include "orbalune/TextWrap.h"

namespace orbalune
{

namespace
{

// World pixels per physics unit in the world drawing.
const float PIXELS_PER_UNIT = 20.0f;

const game::Anchor PIVOT(game::Anchor::VPIVOT, game::Anchor::HPIVOT);

const char* const TRAIL_SPRITES[3] = {"TRAIL_WHITE_1", "TRAIL_WHITE_2", "TRAIL_WHITE_3"};
const char* const PUFF_SPRITE = "PLINK_SPECIAL";

// One colour channel: truncated, then held within 0..255 (NaN gives 0).
unsigned channel(float v)
{
    const int c = truncatedToInt(v);
    return static_cast<unsigned>(c < 0 ? 0 : (c > 255 ? 255 : c));
}

// Takes channels in 0..255 and puts alpha in the top byte: a = 255, r = 255, g = 128, b = 0 gives
// 0xFFFF8000.
unsigned packColour(float a, float r, float g, float b)
{
    return channel(a) << 24 | channel(r) << 16 | channel(g) << 8 | channel(b);
}

// A z order whose integer part is at most 4 (the passes below the foreground).
bool belowForeground(float zOrder)
{
    // The foreground pass tests the negation of this, so an object belongs to exactly one side:
    // 4.9 is below, 5.0 is foreground.
    return zOrder < 5.0f;
}

// The physics library gives bodies that forces cannot move a mass of 0. The body is read without a
// test, so callers check it for null first.
bool isStatic(const GameLua::RenderObjectData& object)
{
    return object.body->GetMass() == 0.0f;
}

} // namespace

void GameLua::setBGColor(float r, float g, float b)
{
    // Channels are 0..255 and the top byte stays 0, as no alpha is stored: 148, 206, 222 gives
    // 0x94CEDE.
    m_bgColor = channel(r) << 16 | channel(g) << 8 | channel(b);
}

void GameLua::drawRect(float r, float g, float b, float a, float x0, float y0, float x1, float y1, bool keepState)
{
    // With keepState the rectangle follows the translation and scale already set, for instance the
    // camera's. Otherwise the device's state is reset and stays reset for later draws.
    if (!keepState)
        m_device->setRenderState2D(gr::RenderState2D());
    // The size is truncated from the difference, not taken between truncated corners: x0 = 1.6 and
    // x1 = 4.4 give left 1 and width 2.
    m_device->fillRect2D(packColour(a * 255.0f, r * 255.0f, g * 255.0f, b * 255.0f), truncatedToInt(x0), truncatedToInt(y0),
                         truncatedToInt(x1 - x0), truncatedToInt(y1 - y0));
}

void GameLua::drawRectLines(float x0, float y0, float x1, float y1, float, float r, float g, float b, float a)
{
    const unsigned colour = packColour(a * 255.0f, r * 255.0f, g * 255.0f, b * 255.0f);
    // Each corner is truncated once and shared by the lines that meet there, so the outline has no
    // gaps from rounding.
    const int left = truncatedToInt(x0);
    const int top = truncatedToInt(y0);
    const int right = truncatedToInt(x1);
    const int bottom = truncatedToInt(y1);
    m_device->drawLine2D(colour, left, top, right, top, 1);
    m_device->drawLine2D(colour, left, top, left, bottom, 1);
    m_device->drawLine2D(colour, right, top, right, bottom, 1);
    m_device->drawLine2D(colour, left, bottom, right, bottom, 1);
}

// The channels are passed on as 0..255, unlike drawRect and drawRectLines, which take 0..1 and
// scale them. The current render state applies.
void GameLua::drawLine2D(float x0, float y0, float x1, float y1, float width, float r, float g, float b, float a)
{
    m_device->drawLine2D(packColour(a, r, g, b), truncatedToInt(x0), truncatedToInt(y0), truncatedToInt(x1), truncatedToInt(y1),
                         truncatedToInt(width));
}

void GameLua::drawTexturedRect(const lang::String& name, float x0, float y0, float x1, float y1, bool)
{
    // The state is reset before the sprite is looked up, so it changes even when nothing is drawn.
    m_device->setRenderState2D(gr::RenderState2D());
    game::Sprite* sprite = m_resources->getSprite(name);
    if (sprite == nullptr || sprite->getSheet() == nullptr || sprite->getSheet()->getImage() == nullptr)
        return;
    gr::Image* image = sprite->getSheet()->getImage();
    gr::Texture* texture = image->getTexture();
    if (texture == nullptr)
        return;
    // The first two values are the texture's size, the last two the offset of the pattern. The
    // offset contains the camera corner, so the pattern shifts as the camera moves: a corner at
    // 100 and a sprite at 30 in its sheet give 70.
    const math::float4 scaleBias(static_cast<float>(texture->width()), static_cast<float>(texture->height()),
                                 m_topLeftX - static_cast<float>(sprite->getPositionInSheetX()),
                                 m_topLeftY - static_cast<float>(sprite->getPositionInSheetY()));
    m_device->texturizeRect2D(image, scaleBias, truncatedToInt(x0), truncatedToInt(y0), truncatedToInt(x1 - x0),
                              truncatedToInt(y1 - y0));
}

void GameLua::drawWindowResizer()
{
    framework::OSInterface* os = m_app != nullptr ? m_app->getOSInterface() : nullptr;
    game::Resources* resources = m_resources->getResources();
    // The resize mark makes sense only for a window, so full screen draws none.
    if (os == nullptr || os->isFullscreen() || resources == nullptr)
        return;
    // Width and height give the lower right corner of the screen; the sprite's own pivot decides
    // how it sits there.
    resources->drawSprite("MAC_BTN_RESIZER", static_cast<float>(m_device->width()),
                          static_cast<float>(m_device->height()), PIVOT);
}

// v must hold at least count values. A group is applied only when it is complete, and the rest of
// the state is kept: count 3 sets just the translation, count 6 also scale and rotation but no
// pivot.
void GameLua::setRenderState2D(int count, const float* v)
{
    gr::RenderState2D& rs = m_device->getRenderState2D();
    if (count >= 2)
    {
        rs.tx = v[0];
        rs.ty = v[1];
    }
    if (count >= 4)
    {
        rs.sx = v[2];
        rs.sy = v[3];
    }
    if (count >= 5)
        setStateRotation(rs, v[4]);
    if (count >= 7)
    {
        rs.px = v[5];
        rs.py = v[6];
    }
}

// The sprite must not be null. Rotation and pivot are written to the device's shared state and
// left there; translation and scale are those the caller has set.
void GameLua::drawObject(const RenderObjectData& object, bool masked)
{
    gr::RenderState2D& rs = m_device->getRenderState2D();
    setStateRotation(rs, object.drawAngle);
    rs.px = static_cast<float>(object.sprite->getPivotX());
    rs.py = static_cast<float>(object.sprite->getPivotY());
    // Physics units become world pixels before the camera applies: x = 3 gives 60.
    const float x = object.drawPosition.x * PIXELS_PER_UNIT;
    const float y = object.drawPosition.y * PIXELS_PER_UNIT;
    // A masked object is only collected here and appears when drawGame renders the batch.
    if (masked)
        m_maskedImage->add(x, y, object.texture, object.sprite);
    else
        object.sprite->draw(m_device, x, y, PIVOT);
}

// The order of the passes is the layering, as later draws cover earlier ones: static objects,
// moving ones, trails, shots, foreground, particles. Within a pass the order is that of the object
// table.
void GameLua::drawGame()
{
    framework::FrameProbe::Scope probe(framework::FrameProbe::DRAW);
    gr::RenderState2D& rs = m_device->getRenderState2D();
    const float left = m_topLeftX;
    const float top = m_topLeftY;
    const float scale = m_worldScale;
    // The camera corner becomes the origin. Every pass below relies on these four values, so code
    // that changes them has to put them back.
    rs.tx = -left;
    rs.ty = -top;
    rs.sx = scale;
    rs.sy = scale;

    // Static objects below the foreground: plain sprites now, textured ones
    // into the masked batch, which follows all plain ones.
    for (ObjectTable::Iterator it = m_objects.begin(); it; ++it)
    {
        const RenderObjectData& o = *it.value();
        if (o.sprite != nullptr && o.body != nullptr && isStatic(o) && belowForeground(o.zOrder))
            drawObject(o, o.texture != nullptr);
    }
    // The batch must be flushed here, or textured ground would cover the moving objects.
    m_maskedImage->render();

    // Moving objects that are neither shots nor drawn on top.
    for (ObjectTable::Iterator it = m_objects.begin(); it; ++it)
    {
        const RenderObjectData& o = *it.value();
        if (o.sprite != nullptr && o.body != nullptr && !o.projectile && !isStatic(o) && !o.drawOnTop &&
            belowForeground(o.zOrder))
            drawObject(o, false);
    }

    // The last object's angle is still in the state and would turn the trail sprites.
    setStateRotation(rs, 0.0f);

    // Both trail groups: the dots cycle through three sprites, then the puffs.
    if (game::Resources* resources = m_resources->getResources())
    {
        for (int k = 0; k < TRAIL_LISTS; ++k)
        {
            // The strings are built once per list, not once per dot.
            const lang::String trailNames[3] = {TRAIL_SPRITES[0], TRAIL_SPRITES[1], TRAIL_SPRITES[2]};
            // Dots 0, 1, 2, 3 use sprites 1, 2, 3, 1. Trail and puff points are already in world
            // pixels, so they are not multiplied by PIXELS_PER_UNIT.
            for (int i = 0; i < m_trails[k].size(); ++i)
                resources->drawSprite(trailNames[i % 3], m_trails[k][i].x, m_trails[k][i].y, PIVOT);
            const lang::String puff(PUFF_SPRITE);
            for (int i = 0; i < m_puffs[k].size(); ++i)
                resources->drawSprite(puff, m_puffs[k][i].x, m_puffs[k][i].y, PIVOT);
        }
    }

    // Shots and objects drawn on top, above the trails.
    for (ObjectTable::Iterator it = m_objects.begin(); it; ++it)
    {
        const RenderObjectData& o = *it.value();
        // No body is needed in this pass, because drawing uses only the recorded position and
        // angle.
        if (o.sprite != nullptr && (o.projectile || o.drawOnTop) && belowForeground(o.zOrder))
            drawObject(o, false);
    }

    // The foreground; a ghost at twice its size around the same point.
    for (ObjectTable::Iterator it = m_objects.begin(); it; ++it)
    {
        const RenderObjectData& o = *it.value();
        if (o.sprite == nullptr || belowForeground(o.zOrder))
            continue;
        if (!o.ghost)
        {
            drawObject(o, false);
            continue;
        }
        setStateRotation(rs, o.drawAngle);
        rs.px = static_cast<float>(o.sprite->getPivotX());
        rs.py = static_cast<float>(o.sprite->getPivotY());
        // Halving both the translation and the position cancels the doubled scale. With x = 6,
        // left = 20 and scale 1, a normal object lands at 120 - 20 = 100 and a ghost at (60 - 10)
        // * 2 = 100.
        rs.tx = left * -0.5f;
        rs.ty = top * -0.5f;
        rs.sx = scale + scale;
        rs.sy = scale + scale;
        o.sprite->draw(m_device, o.drawPosition.x * (PIXELS_PER_UNIT * 0.5f),
                       o.drawPosition.y * (PIXELS_PER_UNIT * 0.5f), PIVOT);
        // The camera is restored for the next object and for the particles.
        rs.tx = -left;
        rs.ty = -top;
        rs.sx = scale;
        rs.sy = scale;
    }

    // These are the particles that update advances only while the physics runs; drawParticles
    // draws the other group.
    if (m_particles != nullptr)
        m_particles->draw(m_device, true);
}

// The base alternates between 0 and 3, since 3 + 3 is over the limit and falls back to 0. Only the
// group now entered is emptied, so the previous shot's trail stays visible beside the new one.
// TRAIL_LISTS has to cover both groups, that is six lists.
void GameLua::startNewTrajectory()
{
    m_trajectoryBase += 3;
    if (m_trajectoryBase > 3)
        m_trajectoryBase = 0;
    for (int k = m_trajectoryBase; k < m_trajectoryBase + 3; ++k)
    {
        m_trails[k].clear();
        m_puffs[k].clear();
    }
}

lang::Array<math::float2>& GameLua::trailList(lang::Array<math::float2>* lists, float n, const char* function)
{
    // Scripts count trails from 1 within the current group: with base 3, trail 2 is list 4.
    const int index = m_trajectoryBase + truncatedToInt(n) - 1;
    // NaN needs its own test, because truncation turns it into 0 and the range test alone could
    // let it pass.
    if (!(n == n) || index < 0 || index >= TRAIL_LISTS)
        lang::throwError(lua::LuaException(lang::Format(
            "{0}: trail {1} is outside the current group (1 to {2})", function, n, TRAIL_LISTS - m_trajectoryBase)));
    return lists[index];
}

void GameLua::addToTrajectory(float n, float x, float y)
{
    // The function's name is handed over only for the error text.
    trailList(m_trails, n, "addToTrajectory").add(math::float2(x, y));
}

void GameLua::addPuffToTrajectory(float n, float x, float y)
{
    trailList(m_puffs, n, "addPuffToTrajectory").add(math::float2(x, y));
}

// Empties both groups but leaves the base alone, so new points go on into the same group.
void GameLua::clearTrajectories()
{
    for (int k = 0; k < TRAIL_LISTS; ++k)
    {
        m_trails[k].clear();
        m_puffs[k].clear();
    }
}

// Draws the group that update advances under "enableMenuParticles", with whatever render state is
// set at the time.
void GameLua::drawParticles()
{
    if (m_particles != nullptr)
        m_particles->draw(m_device, false);
}

void GameLua::clearParticles()
{
    if (m_particles != nullptr)
        m_particles->clearAll();
}

// Looks up a text, wraps it to maxWidth and leaves the result in m_clippedText as "widestLine" and
// "lines". Each call replaces the result of the one before, so a caller reads it before wrapping
// another text.
void GameLua::clipText(const lang::String& set, const lang::String& id, float maxWidth)
{
    game::Resources* resources = m_resources->getResources();
    if (resources == nullptr)
        lang::throwError(lua::LuaException(lang::Format("clipText: no 2D resources")));
    const lang::String text = resources->getString(set, id);

    // The text as UTF-16 in the scratch arena: never more units than bytes.
    lang::ByteTempBuffer buffer(static_cast<int>(sizeof(short)) * (text.length() + 1));
    // The units live in the buffer's memory, so the buffer must last until the lines have been cut
    // out at the end.
    short* units = reinterpret_cast<short*>(buffer.ptr());
    const int n = text.getUTF16(units, text.length() + 1);

    // Each span is measured on its own units, so that long texts do not
    // convert the whole text again for every measure.
    lang::Array<short> span;
    // begin and count are in UTF-16 units. The span array is reused between calls, and the zero
    // after its last unit marks where the conversion stops.
    const TextWrap::Measure measure = [&](int begin, int count) {
        span.resize(count + 1);
        for (int k = 0; k < count; ++k)
            span[k] = units[begin + k];
        span[count] = 0;
        return resources->getStringWidth(lang::String::fromUTF16(span.data()), 0, count);
    };
    int widest = 0;
    lang::Array<TextWrap::Line> lines;
    TextWrap::wrap(reinterpret_cast<const unsigned short*>(units), n, maxWidth, measure, &lines, &widest);

    // A new table each time, so no lines of an earlier, longer text remain.
    lua::LuaTable table(getLuaState());
    lang::Array<short> line;
    for (int i = 0; i < lines.size(); ++i)
    {
        // end is exclusive: begin 4 and end 9 give 5 units, plus one for the closing zero.
        const int count = lines[i].end - lines[i].begin;
        line.resize(count + 1);
        for (int k = 0; k < count; ++k)
            line[k] = units[lines[i].begin + k];
        line[count] = 0;
        table.setString(i + 1, lang::String::fromUTF16(line.data()));
    }
    m_clippedText.setNumber("widestLine", static_cast<float>(widest));
    m_clippedText.setTable("lines", table);
}

} // orbalune
