package orbalune.testapp;

/**
 * One native audio output (audio::AudioOutput) over the real Java track,
 * with in-memory PCM clips. Call from the thread that ran PfHooks.enter:
 * creation, start, stop and destruction call Java with that environment.
 */
public final class AudioHooks {
    static {
        com.pelmo.vumi.NativeLibrary.load();
    }

    private AudioHooks() {
    }

    /** Replaces the output by a new one; returns its Java track. */
    public static native com.pelmo.vumi.AudioOutput createOutput(int rate, int channels, int bits);

    /** Drops the output and its clips at once. */
    public static native void destroyOutput();

    /** Plays PCM of that layout as a new in-memory clip; the play's id or -1. */
    public static native int playPcm(byte[] pcm, int channels, int bits, int rate, float volume, boolean loop, int track);

    public static native boolean isPlaying(int id);

    public static native void start();

    public static native void stop();

    public static native boolean isStarted();

    public static native void setVolumes(float master, float track, int trackNumber);

    /** How many pulls the native side served. */
    public static native int pullCount();
}
