// The sprites, sheet images and rolling-sound plays a resource port gives
// the physics objects and the frame step: through the 2D resource registry
// when the port has one (and, for sounds, its audio output), otherwise no
// sprite, no sheet and no play.
#include "orbalune/ResourcePort.h"

#ifdef ORBALUNE_WITH_GAME_RESOURCES

#include <type_traits>
#include <utility>

#include "game/Resources.h"
#include "game/SpriteSheet.h"

#endif

namespace orbalune
{

#ifdef ORBALUNE_WITH_GAME_RESOURCES

namespace
{

// Whether the registry plays sounds (a registry without its audio has none).
template <class R, class = void>
struct Plays : std::false_type
{
};

template <class R>
struct Plays<R, std::void_t<decltype(std::declval<R&>().playAudio(lang::String(), 1.0f, true, 0)),
                            decltype(std::declval<R&>().getAudioOutput()->setClipVolume(0, 1.0f))> > :
    std::true_type
{
};

template <class R>
int play(R* registry, const lang::String& name, float volume, bool loop, int track)
{
    if constexpr (Plays<R>::value)
        return registry->getAudioOutput() != nullptr ? registry->playAudio(name, volume, loop, track) : -1;
    else
        return -1;
}

template <class R>
void stop(R* registry, const lang::String& name)
{
    if constexpr (Plays<R>::value)
    {
        if (registry->getAudioOutput() != nullptr)
            registry->stopAudio(name);
    }
}

template <class R>
bool playing(R* registry, int playId)
{
    if constexpr (Plays<R>::value)
        return registry->getAudioOutput() != nullptr && registry->isAudioPlaying(playId);
    else
        return false;
}

template <class R>
void volumeOf(R* registry, int playId, float volume)
{
    if constexpr (Plays<R>::value)
    {
        if (registry->getAudioOutput() != nullptr)
            registry->getAudioOutput()->setClipVolume(playId, volume);
    }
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
    game::Resources* registry = getResources();
    return registry != nullptr ? play(registry, name, volume, loop, track) : -1;
}

void ResourcePort::stopAudio(const lang::String& name)
{
    if (game::Resources* registry = getResources())
        stop(registry, name);
}

bool ResourcePort::isAudioPlaying(int playId) const
{
    game::Resources* registry = const_cast<ResourcePort*>(this)->getResources();
    return registry != nullptr && playing(registry, playId);
}

void ResourcePort::setClipVolume(int playId, float volume)
{
    if (game::Resources* registry = getResources())
        volumeOf(registry, playId, volume);
}

#else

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

#endif

} // orbalune
