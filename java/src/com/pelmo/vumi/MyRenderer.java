package com.pelmo.vumi;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.InvalidPathException;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.security.MessageDigest;
import java.security.NoSuchAlgorithmException;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.ConcurrentLinkedQueue;

/**
 * The renderer: the Java object the native library is driven through and
 * whose methods it calls back. The thread that calls the native methods is
 * the renderer thread; callbacks that the native side expects on that
 * thread (alert answers and the like) are queued with post() and run by
 * that thread through runCallbacks() between frames.
 *
 * Shipped files are read from the data root given at construction
 * (Android's assets); readFile never leaves it.
 */
public class MyRenderer {
    static {
        NativeLibrary.load();
    }

    /** Default of getUniqueId(). */
    public static final String DEFAULT_UNIQUE_ID = "orbalune-desktop";

    /** One showAlert call as received. */
    public static final class Alert {
        public final long alertBox;
        public final long listener;
        public final int layout;
        public final String title;
        public final String message;
        public final String caption1;
        public final String caption2;
        public final String caption3;

        Alert(long alertBox, long listener, int layout, String title, String message,
              String caption1, String caption2, String caption3) {
            this.alertBox = alertBox;
            this.listener = listener;
            this.layout = layout;
            this.title = title;
            this.message = message;
            this.caption1 = caption1;
            this.caption2 = caption2;
            this.caption3 = caption3;
        }
    }

    private final Path dataRoot;
    private final ConcurrentLinkedQueue<Runnable> callbacks = new ConcurrentLinkedQueue<>();
    private final List<String> openedUrls = new ArrayList<>();
    private final List<Alert> alerts = new ArrayList<>();
    private final List<String> readNames = new ArrayList<>();
    private final List<String> refusedUrls = new ArrayList<>();
    private volatile String throwIn = "";
    private volatile String uniqueIdHash;
    private volatile boolean silentProfile;
    private volatile String uniqueId = DEFAULT_UNIQUE_ID;
    private volatile int alertAnswer;

    /** A renderer reading shipped files from dataRoot. */
    public MyRenderer(Path dataRoot) {
        this.dataRoot = dataRoot.toAbsolutePath().normalize();
    }

    // ---- the native library

    /** Start-up with the surface size and the application data folder; false when it failed. */
    public native boolean nativeInit(int width, int height, String dataFolder);

    /** One frame; false once the application asked to quit or a frame failed. */
    public native boolean nativeUpdate();

    /** A touch: action 0 down, 1 up, 2 to 4 move; coordinates in pixels. */
    public native void nativeInput(int action, float x, float y, int pointerId);

    /** An Android key code going down or up. */
    public native void nativeKeyInput(int keyCode, boolean down);

    /** A new surface size; always 1. */
    public native int nativeResize(int width, int height);

    public native void nativePause();

    public native void nativeResume();

    /** Shutdown; a later nativeInit starts over. */
    public native void nativeDeinit();

    // ---- called by the native side (renderer thread)

    /**
     * The whole shipped file under the data root, or null when it cannot be
     * read. Absolute names and names whose ".." segments climb out of the
     * data root get null.
     */
    public byte[] readFile(String name) {
        synchronized (readNames) {
            readNames.add(name);
        }
        Path file = resolveShipped(name);
        if (file == null) {
            return null;
        }
        try {
            return Files.readAllBytes(file);
        } catch (IOException | SecurityException e) {
            return null;
        }
    }

    /** The path of a shipped file, or null when the name leaves the data root. */
    Path resolveShipped(String name) {
        if (name == null || name.isEmpty()) {
            return null;
        }
        try {
            Path relative = Paths.get(name);
            if (relative.isAbsolute() || relative.getRoot() != null) {
                return null;
            }
            Path file = dataRoot.resolve(relative).normalize();
            if (!file.startsWith(dataRoot) || file.equals(dataRoot)) {
                return null;
            }
            return file;
        } catch (InvalidPathException e) {
            return null;
        }
    }

    /** The silent-profile setting (see setSilentProfile). */
    public boolean isSilentProfile() {
        return silentProfile;
    }

    /**
     * Records the alert and answers it later on the renderer thread with the
     * button chosen by setAlertAnswer (0 at first), through a
     * ShowAlertResultRunnable.
     */
    public void showAlert(long alertBox, long listener, int layout, String title, String message,
                          String caption1, String caption2, String caption3) {
        failIfAsked("showAlert");
        synchronized (alerts) {
            alerts.add(new Alert(alertBox, listener, layout, title, message, caption1, caption2, caption3));
        }
        post(new ShowAlertResultRunnable(alertBox, listener, layout, alertAnswer));
    }

    /**
     * Opens only http and https addresses (recorded; there is no browser to
     * open them in); any other scheme (file:, intent:, javascript:, ...) is
     * recorded as refused.
     */
    public void openURL(String url) {
        failIfAsked("openURL");
        if (isWebAddress(url)) {
            synchronized (openedUrls) {
                openedUrls.add(url);
            }
        } else {
            synchronized (refusedUrls) {
                refusedUrls.add(url);
            }
        }
    }

    /** True for an address whose scheme is http or https (any case). */
    public static boolean isWebAddress(String url) {
        if (url == null) {
            return false;
        }
        int colon = url.indexOf(':');
        if (colon <= 0 || !url.startsWith("//", colon + 1)) {
            return false;
        }
        String scheme = url.substring(0, colon);
        return scheme.equalsIgnoreCase("http") || scheme.equalsIgnoreCase("https");
    }

    /** The SHA-1 of the unique id, as 40 lower-case hex digits. */
    public String getUniqueIdHash() {
        failIfAsked("getUniqueIdHash");
        String given = uniqueIdHash;
        if (given != null) {
            return given;
        }
        try {
            MessageDigest sha1 = MessageDigest.getInstance("SHA-1");
            byte[] digest = sha1.digest(getUniqueId().getBytes(StandardCharsets.UTF_8));
            StringBuilder hex = new StringBuilder(digest.length * 2);
            for (byte b : digest) {
                hex.append(Character.forDigit((b >> 4) & 0xF, 16)).append(Character.forDigit(b & 0xF, 16));
            }
            return hex.toString();
        } catch (NoSuchAlgorithmException e) {
            return getUniqueId();
        }
    }

    /** The device id setting (never null). */
    public String getUniqueId() {
        failIfAsked("getUniqueId");
        return uniqueId;
    }

    // ---- settings and records

    public void setSilentProfile(boolean silent) {
        silentProfile = silent;
    }

    public void setUniqueId(String id) {
        uniqueId = id != null ? id : DEFAULT_UNIQUE_ID;
    }

    /** The text getUniqueIdHash returns from now on; null: the SHA-1 of the id again. */
    public void setUniqueIdHash(String hash) {
        uniqueIdHash = hash;
    }

    /**
     * Makes the named method (showAlert, openURL, getUniqueIdHash,
     * getUniqueId) throw an IllegalStateException from now on; "" for none.
     */
    public void setThrowIn(String method) {
        throwIn = method != null ? method : "";
    }

    private void failIfAsked(String method) {
        if (throwIn.equals(method)) {
            throw new IllegalStateException(method + " fails on request");
        }
    }

    /** The addresses openURL refused to open, in order. */
    public List<String> getRefusedUrls() {
        synchronized (refusedUrls) {
            return new ArrayList<>(refusedUrls);
        }
    }

    /** The button (0 to 2) that later alerts are answered with. */
    public void setAlertAnswer(int button) {
        alertAnswer = button;
    }

    public Path getDataRoot() {
        return dataRoot;
    }

    public List<String> getOpenedUrls() {
        synchronized (openedUrls) {
            return new ArrayList<>(openedUrls);
        }
    }

    public List<Alert> getAlerts() {
        synchronized (alerts) {
            return new ArrayList<>(alerts);
        }
    }

    /** The names readFile was asked for, in order. */
    public List<String> getReadNames() {
        synchronized (readNames) {
            return new ArrayList<>(readNames);
        }
    }

    // ---- the renderer thread's callback queue

    /** Queues work for the renderer thread (any thread may call it). */
    public void post(Runnable callback) {
        callbacks.add(callback);
    }

    /**
     * Runs the queued callbacks, on the calling thread, which must be the
     * renderer thread; callbacks queued meanwhile run too. Returns how many ran.
     */
    public int runCallbacks() {
        int count = 0;
        Runnable callback;
        while ((callback = callbacks.poll()) != null) {
            callback.run();
            count++;
        }
        return count;
    }
}
