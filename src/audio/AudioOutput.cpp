/*
 * Forwards every call to one AudioOutputImpl, created in the constructor and kept in m_impl. That
 * object answers for the started flag, master volume and configuration itself, while plays and
 * track settings go one step further, to its mixer. Nothing is checked or locked here, so results
 * and exceptions pass through unchanged.
 */
#include "audio/AudioOutput.h"
#include "audio/AudioMixer.h"

namespace audio
{

AudioOutput::AudioOutput(const AudioConfiguration& config) :
    m_impl(new AudioOutputImpl(config))
{
}

AudioOutput::~AudioOutput()
{
}

void AudioOutput::startOutput()
{
    // Until this has started the mixer, playClip() returns -1.
    m_impl->startOutput();
}

void AudioOutput::stopOutput()
{
    m_impl->stopOutput();
}

bool AudioOutput::isStarted() const
{
    return m_impl->isStarted();
}

void AudioOutput::setMasterVolume(float volume)
{
    m_impl->setMasterVolume(volume);
}

float AudioOutput::getMasterVolume() const
{
    return m_impl->getMasterVolume();
}

int AudioOutput::playClip(AudioClip* clip, float volume, bool loop, int track)
{
    // The master volume is not applied here but on each pull, so a later setMasterVolume() also
    // affects plays already running.
    return m_impl->mixer().playClip(clip, volume, loop, track);
}

int AudioOutput::getPlayingClipCount(int track)
{
    return m_impl->mixer().getPlayingClipCount(track);
}

float AudioOutput::getTrackVolume(int track)
{
    return m_impl->mixer().getTrackVolume(track);
}

void AudioOutput::setTrackVolume(float volume, int track)
{
    // Volume comes first here, but track comes first in setClipCountLimit(); swapped arguments
    // would still compile, since int and float convert implicitly.
    m_impl->mixer().setTrackVolume(volume, track);
}

void AudioOutput::setClipCountLimit(int track, int limit)
{
    m_impl->mixer().setClipCountLimit(track, limit);
}

bool AudioOutput::isClipPlaying(int id)
{
    return m_impl->mixer().isClipPlaying(id);
}

void AudioOutput::stopClip(int id)
{
    m_impl->mixer().stopClip(id);
}

void AudioOutput::pauseClip(int id)
{
    m_impl->mixer().pauseClip(id);
}

void AudioOutput::resumeClip(int id)
{
    m_impl->mixer().resumeClip(id);
}

void AudioOutput::setClipVolume(int id, float volume)
{
    m_impl->mixer().setClipVolume(id, volume);
}

bool AudioOutput::isClipPlaying(AudioClip* clip)
{
    return m_impl->mixer().isClipPlaying(clip);
}

void AudioOutput::stopClip(AudioClip* clip)
{
    m_impl->mixer().stopClip(clip);
}

void AudioOutput::pauseClip(AudioClip* clip)
{
    m_impl->mixer().pauseClip(clip);
}

void AudioOutput::setClipVolume(AudioClip* clip, float volume)
{
    m_impl->mixer().setClipVolume(clip, volume);
}

void AudioOutput::stopClips()
{
    m_impl->mixer().stopClips();
}

void AudioOutput::pauseClips()
{
    m_impl->mixer().pauseClips();
}

void AudioOutput::resumeClips()
{
    m_impl->mixer().resumeClips();
}

const AudioConfiguration& AudioOutput::configuration() const
{
    return m_impl->configuration();
}

AudioMixer& AudioOutput::mixer()
{
    // The mixer is a member of the implementation, so the reference must not outlive it.
    return m_impl->mixer();
}

} // audio
