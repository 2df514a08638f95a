// Theme layers and theme sprites: the sky and ground colours, background
// layers behind the world with parallax, foreground layers in front of it,
// and single decorative sprites on any layer, some drifting sideways.
#include "orbalune/GameLua.h"

#include <cmath>

#include "game/Anchor.h"
#include "game/Resources.h"
#include "game/Sprite.h"
#include "gr/Context.h"
#include "gr/RenderState2D.h"
#include "lang/Format.h"
#include "lang/throwError.h"
#include "lua/LuaException.h"
#include "lua/LuaTable.h"
#include "orbalune/DrawingState.h"

namespace orbalune
{

namespace
{

// Builds a theme's layers from the script table and draws them with the camera position, world
// scale and parallax. setTheme fills the background and foreground lists, which share one
// numbering with the background first, and themeLayer turns such a number into a layer for the
// sprite functions and drawLayer. The sprites live inside their layer, so they go when the theme
// is set again. Drawing goes through the device's shared 2D render state, which each routine sets
// before it draws. Tiled images start left of the screen and repeat until they pass its right
// edge.
const game::Anchor PIVOT(game::Anchor::VPIVOT, game::Anchor::HPIVOT);

// Rounds toward zero and stays a float: -112.75 gives -112, which leaves a remainder of -0.75 for
// the render state.
float trunc(float v)
{
    return std::trunc(v);
}

// A layer the tiling loops can cover the screen with: a positive sprite
// width and scale under a positive world scale, all finite.
bool drawable(const GameLua::ThemeLayerData& layer, float worldScale, float parallax)
{
    // Guards the divisions by scale and world scale and the fmod by the tile period, and keeps the
    // tiling loops finite, since each step advances by spriteWidth. NaN fails the comparisons and
    // infinity fails isfinite. The last test also refuses layers whose tiles would be minute on
    // screen: width 1 at scale 0.01 and world scale 0.01 gives 0.0001, below the limit.
    return layer.spriteWidth >= 1.0f && layer.scale > 0.0f && worldScale > 0.0f && std::isfinite(layer.spriteWidth) &&
           std::isfinite(layer.scale) && std::isfinite(worldScale) && std::isfinite(parallax) &&
           layer.spriteWidth * layer.scale * worldScale >= 1e-3f;
}

// The colour's channels from the table's "r", "g", "b".
math::float3 colourOf(const lua::LuaTable& table)
{
    // Channels are kept as the table gives them, on a scale of 0 to 255; drawGround divides by 255
    // before it draws.
    return math::float3(table.getNumber("r"), table.getNumber("g"), table.getNumber("b"));
}

} // namespace

// Replaces the current theme. The sprite sizes are read once here and kept in the layers, so they
// reflect the resources as they are at this call.
void GameLua::setTheme(const lang::String& name)
{
    // The block file is loaded only while its table is absent; later theme changes reuse the
    // table.
    if (!isTable("blockTable"))
        loadLuaFile(getString("scriptPath") + "/blocks.lua", "blockTable");
    lua::LuaTable theme = getTable("blockTable").getTable("themes").getTable(name);
    m_themeColor = colourOf(theme.getTable("color"));
    m_groundColor = colourOf(theme.getTable("groundColor"));
    // Clearing the lists also ends any ThemeLayerData reference obtained from themeLayer, so none
    // may be held across a theme change.
    m_backgroundLayers.clear();
    m_foregroundLayers.clear();

    game::Resources* resources = m_resources->getResources();
    // Entries are positional: 1 name, 2 sprite, 3 parallax, 4 scale and, for background layers
    // only, 5 tiled and 6 x offset. A missing or wrongly typed optional value takes its default.
    const auto readLayer = [&](const lua::LuaTable& entry, bool foreground) {
        ThemeLayerData layer;
        layer.name = entry.getString(1);
        layer.spriteName = entry.getString(2);
        if (resources != nullptr)
        {
            layer.spriteWidth = static_cast<float>(resources->getSpriteWidth(layer.spriteName));
            layer.pivotX = static_cast<float>(resources->getSpritePivotX(layer.spriteName));
            // Only foreground layers need height and vertical pivot, because drawGround derives
            // the ground's top edge from the first of them.
            if (foreground)
            {
                layer.spriteHeight = static_cast<float>(resources->getSpriteHeight(layer.spriteName));
                layer.pivotY = static_cast<float>(resources->getSpritePivotY(layer.spriteName));
            }
        }
        // At parallax 1 a layer moves fully with the camera; at 0.5 it shifts half as far, which
        // makes it look more distant.
        layer.parallax = entry.isNumber(3) ? entry.getNumber(3) : 1.0f;
        layer.scale = entry.isNumber(4) ? entry.getNumber(4) : 1.0f;
        if (!foreground)
        {
            layer.tiled = entry.isBoolean(5) ? entry.getBoolean(5) : true;
            layer.xOffset = entry.isNumber(6) ? entry.getNumber(6) : 4.0f;
        }
        return layer;
    };
    // Reading stops at the first index that holds no table, so entries 1, 2 and 4 give two layers.
    lua::LuaTable background = theme.getTable("bgLayers");
    for (int i = 1; background.isTable(i); ++i)
        m_backgroundLayers.add(readLayer(background.getTable(i), false));
    lua::LuaTable foreground = theme.getTable("fgLayers");
    for (int i = 1; foreground.isTable(i); ++i)
        m_foregroundLayers.add(readLayer(foreground.getTable(i), true));
}

// Maps a script's layer number to a layer, with the background layers first. With three background
// and two foreground layers, 3.9 is cut to 3 and gives the first foreground layer. The function
// name serves only the error message.
GameLua::ThemeLayerData& GameLua::themeLayer(float z, const char* function)
{
    const int background = m_backgroundLayers.size();
    const int total = background + m_foregroundLayers.size();
    const float layer = std::trunc(z);
    // Tested as a float before the cast, since converting an out-of-range float to int is
    // undefined. The negated form also rejects NaN, for which both comparisons are false.
    if (!(layer >= 0.0f && layer < static_cast<float>(total)))
        lang::throwError(lua::LuaException(
            lang::Format("{0}: layer {1} is outside the theme's layers (0 to {2})", function, z, total - 1)));
    const int index = static_cast<int>(layer);
    return index < background ? m_backgroundLayers[index] : m_foregroundLayers[index - background];
}

// Appends a sprite to a layer. Names are not checked for duplicates, and remove and modify act on
// the first match, so a second sprite of the same name stays out of their reach until the first is
// removed.
void GameLua::createThemeSprite(const lang::String& name, const lang::String& spriteName, float x, float y,
                                float scaleX, float scaleY, float angle, float speed, float z)
{
    ThemeLayerData& layer = themeLayer(z, "createThemeSprite");
    game::Sprite* sprite = m_resources->getSprite(spriteName);
    if (sprite == nullptr)
        lang::throwError(lua::LuaException(
            lang::Format("createThemeSprite: no sprite {0} in the 2D resources", spriteName)));
    ThemeSpriteData data;
    data.sprite = sprite;
    data.x = x;
    data.y = y;
    data.scaleX = scaleX;
    data.scaleY = scaleY;
    data.angle = angle;
    data.speed = speed;
    data.name = name;
    layer.sprites.add(data);
}

void GameLua::removeThemeSprite(const lang::String& name, float z)
{
    ThemeLayerData& layer = themeLayer(z, "removeThemeSprite");
    for (int i = 0; i < layer.sprites.size(); ++i)
    {
        if (layer.sprites[i].name == name)
        {
            // Returning at once matters, because the removal shifts the indices the loop relies
            // on. An unknown name changes nothing and raises no error.
            layer.sprites.remove(i);
            return;
        }
    }
}

// Changes placement only; the drift speed, the image and the layer stay as createThemeSprite set
// them.
void GameLua::modifyThemeSprite(const lang::String& name, float x, float y, float scaleX, float scaleY, float angle,
                                float z)
{
    ThemeLayerData& layer = themeLayer(z, "modifyThemeSprite");
    for (int i = 0; i < layer.sprites.size(); ++i)
    {
        ThemeSpriteData& s = layer.sprites[i];
        if (s.name == name)
        {
            s.x = x;
            s.y = y;
            s.scaleX = scaleX;
            s.scaleY = scaleY;
            s.angle = angle;
            return;
        }
    }
}

// Moves the drifting sprites of the background layers by dt and wraps them round to the opposite
// side. Sprites on foreground layers are left where they are.
void GameLua::updateThemeSprite(float dt)
{
    const float phys = m_physicsSimulationScale;
    const float screenWidth = static_cast<float>(m_device->width());
    for (int l = 0; l < m_backgroundLayers.size(); ++l)
    {
        ThemeLayerData& layer = m_backgroundLayers[l];
        for (int i = 0; i < layer.sprites.size(); ++i)
        {
            ThemeSpriteData& s = layer.sprites[i];
            if (s.speed == 0.0f)
                continue;
            const float pivotX = static_cast<float>(s.sprite->getPivotX());
            // Left edge of the sprite in world units: x is in physics units and is multiplied by
            // the simulation scale. It is taken before the step, so a wrap is decided on the
            // position of the previous update.
            const float edge = s.x * phys - pivotX * s.scaleX;
            // Over a minimum world scale of 0 the right limit is infinite:
            // sprites drifting right then never wrap.
            const float right = layer.xOffset + screenWidth / m_minWorldScale;
            // Half a layer width plus a little more than the sprite's own width beyond the offset.
            // With offset 4, layer width 200 and sprite width 100, all at scale 1, the limit is 4
            // - 100 - 110 = -206.
            const float leftLimit = layer.xOffset - 0.5f * layer.spriteWidth * layer.scale -
                                    1.1f * static_cast<float>(s.sprite->getWidth()) * s.scaleX;
            s.x = s.x + dt * s.speed;
            // The speed's sign is tested so that a sprite placed outside the limits can still
            // drift in. The new x puts the left edge exactly on the far limit: with simulation
            // scale 20, pivot 10, sprite scale 1 and right 1000, x becomes 50.5 and the edge 50.5
            // * 20 - 10 = 1000.
            if (edge < leftLimit && s.speed < 0.0f)
                s.x = (pivotX * s.scaleX + right) / phys;
            else if (edge > right && s.speed > 0.0f)
                s.x = (pivotX * s.scaleX + leftLimit) / phys;
        }
    }
}

void GameLua::drawThemeSprites(const ThemeLayerData& layer, float parallax)
{
    gr::RenderState2D& rs = m_device->getRenderState2D();
    const float phys = m_physicsSimulationScale;
    const float ws = m_worldScale;
    for (int i = 0; i < layer.sprites.size(); ++i)
    {
        const ThemeSpriteData& s = layer.sprites[i];
        // A zero scale would show nothing and would divide by zero below.
        if (s.scaleX == 0.0f || s.scaleY == 0.0f)
            continue;
        rs.sx = ws * s.scaleX;
        rs.sy = ws * s.scaleY;
        // Offsets and positions are divided by the sprite's scale because sx and sy multiply by it
        // again, so scaling changes the size but not the place. At simulation scale 20, x 3 and
        // scale 2, the sprite is drawn at 30, which is 60 world units once scaled. Parallax
        // affects only the horizontal offset.
        rs.tx = (-m_topLeftX * parallax) / s.scaleX;
        rs.ty = -m_topLeftY / s.scaleY;
        rs.px = static_cast<float>(s.sprite->getPivotX());
        rs.py = static_cast<float>(s.sprite->getPivotY());
        setStateRotation(rs, s.angle);
        s.sprite->draw(m_device, phys * s.x / s.scaleX, phys * s.y / s.scaleY, PIVOT);
    }
}

// Draws the background layers in list order, each with its sprites on top, so later layers cover
// earlier ones.
void GameLua::drawBackground()
{
    setBGColor(m_themeColor.x, m_themeColor.y, m_themeColor.z);
    gr::RenderState2D& rs = m_device->getRenderState2D();
    game::Resources* resources = m_resources->getResources();
    const float left = m_topLeftX;
    const float top = m_topLeftY;
    const float ws = m_worldScale;
    const float screenWidth = static_cast<float>(m_device->width());
    rs.tx = -left;
    rs.ty = -top;
    for (int l = 0; l < m_backgroundLayers.size(); ++l)
    {
        ThemeLayerData& layer = m_backgroundLayers[l];
        // Reset for each layer, because the sprites of the layer before may have left their own
        // angle in the shared state.
        setStateRotation(rs, 0.0f);
        const float p = layer.parallax;
        const float s = layer.scale;
        const float inv = 1.0f / s;
        rs.sx = s * ws;
        rs.sy = s * ws;
        if (drawable(layer, ws, p) && resources != nullptr && resources->getSprite(layer.spriteName) != nullptr)
        {
            // Keeps the offset small without a visible jump. The phase multiplies it by p, so the
            // wrap length is the period divided by p: with period 200 and p 0.5, 450 becomes 50,
            // and both give phase 25. A parallax of 0 is left out because of the division.
            if (layer.scrollOffset != 0.0f && p != 0.0f)
                layer.scrollOffset = std::fmod(layer.scrollOffset, (layer.spriteWidth * s) / p);
            const float period = layer.spriteWidth * s;
            // Computed in double so that a camera far from the origin keeps its fraction. The
            // result has the sign of its dividend and lies strictly between -period and period.
            const float phase = static_cast<float>(
                std::fmod((static_cast<double>(layer.scrollOffset) + left) * p, static_cast<double>(period)));
            const float ty = -top * inv;
            if (layer.tiled)
            {
                // Starting a full period early keeps the first tile at or left of the screen edge
                // even for a negative phase. With period 200, phase 25.5 and scale 2, x0 is
                // -112.75: tiles start at -112 and tx carries -0.75, so scrolling stays smooth.
                const float x0 = -(period + phase) * inv;
                const float n = trunc(x0);
                rs.tx = x0 - n;
                rs.ty = ty;
                // Screen width in the layer's own units. The pivot is added because a tile drawn
                // at x begins at x - pivotX and may still reach into view.
                const float rightEnd = (screenWidth * inv) / ws + layer.pivotX;
                for (float x = n; rightEnd > x; x += layer.spriteWidth)
                    resources->drawSprite(layer.spriteName, x, 0.0f, PIVOT);
            }
            else
            {
                rs.tx = layer.xOffset - trunc(layer.xOffset);
                rs.ty = ty;
                resources->drawSprite(layer.spriteName, (-left * p) * inv + layer.xOffset, 0.0f, PIVOT);
            }
        }
        // Outside the check above, so a layer's sprites appear even when its own image cannot be
        // drawn.
        drawThemeSprites(layer, p);
    }
}

// Draws a single layer by number, which lets a script put its own drawing between layers. It works
// with a parallax of 1 for the image of a background layer and for the sprites of either kind.
void GameLua::drawLayer(float z)
{
    ThemeLayerData& layer = themeLayer(z, "drawLayer");
    // The cast is within range because themeLayer has already rejected other values of z.
    if (static_cast<int>(std::trunc(z)) >= m_backgroundLayers.size())
    {
        drawGround();
        drawForegroundLayer(layer);
        drawThemeSprites(layer, 1.0f);
        return;
    }
    setBGColor(m_themeColor.x, m_themeColor.y, m_themeColor.z);
    gr::RenderState2D& rs = m_device->getRenderState2D();
    game::Resources* resources = m_resources->getResources();
    const float ws = m_worldScale;
    setStateRotation(rs, 0.0f);
    const float s = layer.scale;
    const float inv = 1.0f / s;
    rs.sx = s * ws;
    rs.sy = s * ws;
    if (drawable(layer, ws, 1.0f) && resources != nullptr && resources->getSprite(layer.spriteName) != nullptr)
    {
        // With parallax 1 the wrap length is simply the tile period.
        if (layer.scrollOffset != 0.0f)
            layer.scrollOffset = std::fmod(layer.scrollOffset, layer.spriteWidth * s);
        const float period = layer.spriteWidth * s;
        const float phase = static_cast<float>(
            std::fmod(static_cast<double>(layer.scrollOffset) + m_topLeftX, static_cast<double>(period)));
        rs.tx = 0.0f;
        rs.ty = -m_topLeftY * inv;
        const float rightEnd = (static_cast<float>(m_device->width()) * inv) / ws + layer.pivotX;
        for (float x = trunc(-(period + phase) * inv); rightEnd > x; x += layer.spriteWidth)
            resources->drawSprite(layer.spriteName, x, 0.0f, PIVOT);
    }
    drawThemeSprites(layer, 1.0f);
}

// Fills the area below the foreground in the ground colour. The top edge is where the first
// foreground image ends: height 120 and pivot 20 put it at 100, and with the camera top at -300
// and world scale 0.5 it lands at 200 on screen. Without foreground layers it is at world height
// 0.
void GameLua::drawGround()
{
    float g0 = 0.0f;
    float scale = 1.0f;
    if (m_foregroundLayers.size() > 0)
    {
        g0 = trunc(m_foregroundLayers[0].spriteHeight - m_foregroundLayers[0].pivotY);
        scale = m_foregroundLayers[0].scale;
    }
    const float groundTop = trunc(-(m_topLeftY - g0 * scale) * m_worldScale);
    drawRect(m_groundColor.x / 255.0f, m_groundColor.y / 255.0f, m_groundColor.z / 255.0f, 1.0f, 0.0f, groundTop,
             static_cast<float>(m_device->width()), static_cast<float>(m_device->height() + 1), false);
}

// Tiles one foreground image across the screen, using the same phase and remainder scheme as
// drawBackground.
void GameLua::drawForegroundLayer(ThemeLayerData& layer)
{
    gr::RenderState2D& rs = m_device->getRenderState2D();
    game::Resources* resources = m_resources->getResources();
    const float ws = m_worldScale;
    const float p = layer.parallax;
    const float s = layer.scale;
    const float inv = 1.0f / s;
    rs.sx = s * ws;
    rs.sy = s * ws;
    if (!drawable(layer, ws, p) || resources == nullptr || resources->getSprite(layer.spriteName) == nullptr)
        return;
    if (layer.scrollOffset != 0.0f && p != 0.0f)
        layer.scrollOffset = static_cast<float>(
            std::fmod(static_cast<double>(layer.scrollOffset), static_cast<double>(layer.spriteWidth * s) / p));
    const float period = layer.spriteWidth * s;
    const float phase = static_cast<float>(
        std::fmod((static_cast<double>(layer.scrollOffset) + m_topLeftX) * p, static_cast<double>(period)));
    const float x0 = -(period + phase) * inv;
    const float n = trunc(x0);
    rs.tx = x0 - n;
    rs.ty = -m_topLeftY * inv;
    const float rightEnd = (static_cast<float>(m_device->width()) * inv) / ws + layer.pivotX;
    // Each position is cut to a whole number again, so tiles stay on whole units and the fraction
    // remains in tx alone.
    for (float x = n; x < rightEnd; x = trunc(x + layer.spriteWidth))
        resources->drawSprite(layer.spriteName, x, 0.0f, PIVOT);
}

// The ground is drawn once and first, so that the layer images cover its upper edge. Sprites on
// foreground layers are not drawn here; drawLayer does that.
void GameLua::drawForegroundNative()
{
    drawGround();
    for (int l = 0; l < m_foregroundLayers.size(); ++l)
        drawForegroundLayer(m_foregroundLayers[l]);
}

} // orbalune
