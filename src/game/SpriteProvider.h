#ifndef GAME_SPRITEPROVIDER_H
#define GAME_SPRITEPROVIDER_H

#include "lang/String.h"

namespace game
{

class Sprite;

/** Finds the sprites a composite sprite file names while it is read. */
class SpriteProvider
{
public:
    virtual ~SpriteProvider();
    /** The plain sprite of that name, or null. */
    virtual Sprite* getSprite(const lang::String& name) = 0;
};

} // game

#endif // GAME_SPRITEPROVIDER_H
