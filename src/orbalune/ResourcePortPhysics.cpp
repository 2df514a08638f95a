// The sprites, sheet images and rolling-sound plays a resource port gives
// the physics objects and the frame step: through the 2D resource registry
// when the port has one (sounds only while it has an audio output),
// otherwise no sprite, no sheet and no play.
#include "orbalune/ResourcePort.h"

#include "audio/AudioOutput.h"
#include "game/Resources.h"
#include "game/SpriteSheet.h"

namespace orbalune
{

namespace
{

/** The registry when it has an audio output, else null. */
game::Resources* sounding(game::Resources* registry)
{
    return registry != nullptr && registry->getAudioOutput() != nullptr ? registry : nullptr;
}

} // namespace

game::Sprite* ResourcePort::getSprite(const lang::String& name)
{
    game::Resources* registry = getResources();
    return registry != nullptr ? registry->getSprite(name) : nullptr;
}

gr::Image* ResourcePort::getSpriteSheetImage(const lang::String& key)
{
    game::Resources* registry = getResources();
    game::SpriteSheet* sheet = registry != nullptr ? registry->getSpriteSheet(key) : nullptr;
    return sheet != nullptr ? sheet->getImage() : nullptr;
}

int ResourcePort::playAudio(const lang::String& name, float volume, bool loop, int track)
{
    game::Resources* registry = sounding(getResources());
    return registry != nullptr ? registry->playAudio(name, volume, loop, track) : -1;
}

void ResourcePort::stopAudio(const lang::String& name)
{
    if (game::Resources* registry = sounding(getResources()))
        registry->stopAudio(name);
}

bool ResourcePort::isAudioPlaying(int playId) const
{
    game::Resources* registry = sounding(const_cast<ResourcePort*>(this)->getResources());
    return registry != nullptr && registry->isAudioPlaying(playId);
}

void ResourcePort::setClipVolume(int playId, float volume)
{
    if (game::Resources* registry = sounding(getResources()))
        registry->getAudioOutput()->setClipVolume(playId, volume);
}

} // orbalune
