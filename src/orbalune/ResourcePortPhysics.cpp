// The answers of a resource port that does not reach the 2D resources'
// sprites and sounds: no sprite, no sheet, no play.
#include "orbalune/ResourcePort.h"

namespace orbalune
{

game::Sprite* ResourcePort::getSprite(const lang::String&)
{
    return nullptr;
}

gr::Image* ResourcePort::getSpriteSheetImage(const lang::String&)
{
    return nullptr;
}

int ResourcePort::playAudio(const lang::String&, float, bool, int)
{
    return -1;
}

void ResourcePort::stopAudio(const lang::String&)
{
}

bool ResourcePort::isAudioPlaying(int) const
{
    return false;
}

void ResourcePort::setClipVolume(int, float)
{
}

} // orbalune
