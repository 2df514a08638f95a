// Compiles the audio pull's declaration beside the prototype javac
// generates from com.pelmo.vumi.AudioOutput: a mismatch fails the build.
#include "com_pelmo_vumi_AudioOutput.h"
#include "audio/AudioOutputEntryPoint.h"
