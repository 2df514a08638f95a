/*
 * Lists the accepted sample rates and tests a rate against them by exact match, so 44100 passes
 * and 44099 fails.
 */
#include "audio/AudioConfiguration.h"

namespace audio
{

const int AudioConfiguration::SUPPORTED_RATES[12] = {
    8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000, 64000, 88200, 96000};

bool AudioConfiguration::isSupportedRate(int samplesPerSecond)
{
    for (int rate : SUPPORTED_RATES)
    {
        if (rate == samplesPerSecond)
            return true;
    }
    return false;
}

} // audio
