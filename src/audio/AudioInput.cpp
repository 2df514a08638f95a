/*
 * Passes each call unchanged to one AudioInputImpl, which the constructor creates and which does
 * the work. An unsupported configuration throws there, while m_impl is being initialised, so no
 * half-built input is left behind.
 */
#include "audio/AudioInput.h"

namespace audio
{

AudioInput::AudioInput(const AudioConfiguration& config) :
    m_impl(new AudioInputImpl(config))
{
}

AudioInput::~AudioInput()
{
}

bool AudioInput::startInput()
{
    return m_impl->startInput();
}

void AudioInput::stopInput()
{
    m_impl->stopInput();
}

bool AudioInput::isStarted() const
{
    return m_impl->isStarted();
}

void AudioInput::addListener(AudioInputListener* listener)
{
    m_impl->addListener(listener);
}

void AudioInput::removeListener(AudioInputListener* listener)
{
    m_impl->removeListener(listener);
}

int AudioInput::recordClip(float seconds)
{
    return m_impl->recordClip(seconds);
}

void AudioInput::stopRecord(int handle)
{
    m_impl->stopRecord(handle);
}

} // audio
