package orbalune.testapp;

/**
 * The test build's view of the platform services and the web view module:
 * alert boxes with a recording listener, the launcher, the device id, the
 * unavailable services, and one interpreter with the "WebView" module.
 * Renderer thread only: call them from the thread that runs the test.
 */
public final class PfHooks {
    static {
        com.pelmo.vumi.NativeLibrary.load();
    }

    private PfHooks() {
    }

    /** Makes renderer the renderer object and stores this thread's environment. */
    public static native void enter(Object renderer);

    /** Drops the renderer object again. */
    public static native void leave();

    /**
     * Shows an alert through a new pf::AlertBox kept until reset(); with a
     * listener when withListener. Returns show()'s result.
     */
    public static native int showAlert(String title, String message, int type, boolean withListener);

    /** The handles of the last alert box and of its listener (0 when none). */
    public static native long[] lastAlertHandles();

    /** The answers the listener received, as alert-box handle and result pairs. */
    public static native long[] takeAlertResults();

    public static native boolean openURL(String url);

    public static native String deviceIdHash();

    public static native byte[] deviceId();

    /**
     * The answers of the services that are not available here:
     * "notifications=.. add=.. remove=.. video=.. ended=N open=.. program=.. sms=..".
     */
    public static native String unavailableServices();

    /** A new interpreter with the "WebView" module (the old one closed first). */
    public static native void luaOpen();

    /** Closes the interpreter and its module; the views it made are destroyed. */
    public static native void luaClose();

    /** Runs the text; "" or the script error's message. */
    public static native String lua(String code);

    /** tostring of the global, "(none)" when nil. */
    public static native String luaGlobal(String name);

    /** The interpreter's stack height. */
    public static native int luaTop();

    /** Forgets the alert boxes and results. */
    public static native void reset();
}
