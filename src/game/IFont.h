#ifndef GAME_IFONT_H
#define GAME_IFONT_H

#include "game/Anchor.h"
#include "lang/Object.h"
#include "lang/String.h"

namespace gr
{
class Context;
}

namespace game
{

/** What the registry measures and draws text with. */
class IFont :
    public lang::Object
{
public:
    ~IFont() override;

    /** The whole text anchored at (x, y). */
    virtual void drawString(gr::Context* ctx, const lang::String& text, float x, float y, Anchor anchor) const = 0;
    /** count UTF-16 units of the text from unit begin. */
    virtual void drawString(gr::Context* ctx, const lang::String& text, int begin, int count, float x, float y,
                            Anchor anchor) const = 0;
    /** The text without the characters the font cannot draw. */
    virtual lang::String filter(const lang::String& text) const = 0;
    virtual int getStringWidth(const lang::String& text, int begin, int count) const = 0;
    virtual int getMaxAscending() const = 0;
    virtual int getMaxDescending() const = 0;
    virtual int getLeading() const = 0;
    virtual int getTracking() const = 0;
};

} // game

#endif // GAME_IFONT_H
