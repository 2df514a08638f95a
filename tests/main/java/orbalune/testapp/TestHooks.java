package orbalune.testapp;

/**
 * The test build's controls (liborbalune_testapp.so): the record of the
 * events the test application received and the entry layer's diagnostic
 * lines, the knobs of the test application and device, and views into the
 * application and the platform layer. None of these is a renderer entry
 * point: they store no Java environment, so a hook that reads a shipped
 * file acts like a Java callback delivered after an entry point returned.
 */
public final class TestHooks {
    static {
        com.pelmo.vumi.NativeLibrary.load();
    }

    /** Failure kinds for throwIn. */
    public static final int THROW_NONE = 0;
    public static final int THROW_LANG = 1;
    public static final int THROW_OTHER = 2;

    private TestHooks() {
    }

    /** Knobs to their defaults, records emptied, the wall clock back. */
    public static native void reset();

    public static native String[] takeEvents();

    public static native String[] takeDiagnostics();

    /** The frame clock, in microseconds, until reset(). */
    public static native void setClock(long micros);

    public static native void setFactoryFails(boolean fails);

    public static native void setDeviceReady(boolean ready);

    /** The test application's handler for event throws (kind THROW_LANG or THROW_OTHER). */
    public static native void throwIn(String event, int kind);

    /** Each update asks to quit with the code; negative: not. */
    public static native void setQuitOnUpdate(int code);

    /** The application does nothing at all (for the benchmark). */
    public static native void setQuiet(boolean quiet);

    public static native void setClearColour(int argb);

    /** Each update also fills the top-left quarter in the colour through the 2D batcher; 0: not. */
    public static native void setFillColour(int argb);

    /**
     * The device's mirror of the GL state compared with what glGet reports
     * on the current context: one line per difference, "" when they agree.
     */
    public static native String stateMirrorMismatches();

    public static native boolean appExists();

    public static native boolean isKeyDown(int key);

    /** The touch list as id, x, y triples. */
    public static native int[] touches();

    public static native String keyName(int key);

    public static native int keyCount();

    public static native String appPath(String name);

    public static native void setAppDataPath(String path);

    public static native boolean quitRequested();

    public static native int exitCode();

    public static native String readRoot();

    public static native String writeRoot();

    public static native void setRoots(String path);

    public static native void deleteApp();

    /** A shipped file read through the renderer object's readFile; null when it cannot be read. */
    public static native byte[] readShippedFile(String name);

    /** Writes a file of the application data folder (atomic save). */
    public static native void writeAppData(String name, byte[] data);

    /** The platform interface's silent-profile query (calls the renderer object). */
    public static native boolean isSilentProfile();

    /** The fixed answers of the platform interface, as one text. */
    public static native String platformAnswers();

    /** The text through a native string and back. */
    public static native String echo(String text);

    /** The text's length in UTF-8 bytes, once it is a native string. */
    public static native int utf8Length(String text);

    /** The message of looking up a "()V" method on a class, or "no failure". */
    public static native String lookUpFailure(String className, String methodName);

    /** Standard output of native code is collected until endCaptureStdout. */
    public static native void beginCaptureStdout();

    public static native String endCaptureStdout();

    /**
     * Raw GL on the current context (no device may exist): the top-left
     * quadrant of a width x height surface in the colour, the rest black.
     */
    public static native void paintTopLeft(int width, int height, int argb);

    /**
     * Loads a shipped file (through the renderer's readFile) as the running
     * device's image, or, with asTexture, as a texture through the default
     * resource manager: its format, size and (an image's) shader, then every
     * "Loading " line printed meanwhile, one a line.
     */
    public static native String loadPicture(String name, boolean asTexture);

    /** An empty native call. */
    public static native void nothing();
}
