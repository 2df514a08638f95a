#ifndef AUDIO_AUDIOCONFIGURATION_H
#define AUDIO_AUDIOCONFIGURATION_H

namespace audio
{

/** The PCM layout of an output, an input or a clip. */
struct AudioConfiguration
{
    /** 1 (mono) or 2 (stereo, left first). */
    int channels;
    /** 8 (unsigned) or 16 (signed, little-endian). */
    int bitsPerSample;
    int samplesPerSecond;

    AudioConfiguration() :
        channels(0),
        bitsPerSample(0),
        samplesPerSecond(0)
    {
    }

    AudioConfiguration(int channels, int bitsPerSample, int samplesPerSecond) :
        channels(channels),
        bitsPerSample(bitsPerSample),
        samplesPerSecond(samplesPerSecond)
    {
    }

    /** True for one of the sample rates that outputs and inputs accept. */
    static bool isSupportedRate(int samplesPerSecond);

    /** The twelve accepted sample rates, lowest first. */
    static const int SUPPORTED_RATES[12];
};

} // audio

#endif // AUDIO_AUDIOCONFIGURATION_H
