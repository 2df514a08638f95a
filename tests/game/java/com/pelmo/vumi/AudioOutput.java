package com.pelmo.vumi;

/**
 * A stand-in for the audio track in the resource tests: it takes the
 * construction values the native output passes and answers start and stop
 * without playing; the tests pull nothing.
 */
public class AudioOutput {
    public final long handle;
    public int starts;
    public int stops;

    public AudioOutput(long handle, int samplesPerSecond, int channels, int bitsPerSample, int bufferBytes) {
        this.handle = handle;
    }

    public void startOutput() {
        starts++;
    }

    public void stopOutput() {
        stops++;
    }
}
