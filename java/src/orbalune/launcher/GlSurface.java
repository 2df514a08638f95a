package orbalune.launcher;

/**
 * An OpenGL ES 1.1 context made current on the calling thread over an
 * off-screen pbuffer, through the launcher's own native helper
 * (liborbalune_launcher.so). By default EGL runs on Mesa's surfaceless
 * platform, so no display is needed. Pixels can be read back for frame
 * dumps. All calls on the thread that created it.
 */
public final class GlSurface implements AutoCloseable {
    /** The property naming the helper: a path, or a library name. */
    public static final String LIBRARY_PROPERTY = "orbalune.launcher.library";

    private static boolean loaded;

    private long handle;
    private int width;
    private int height;

    /**
     * A context and a width x height pbuffer, made current. surfaceless
     * picks Mesa's surfaceless platform; otherwise EGL's default display.
     */
    public GlSurface(int width, int height, boolean surfaceless) {
        loadHelper();
        handle = nativeCreate(width, height, surfaceless);
        this.width = width;
        this.height = height;
    }

    private static synchronized void loadHelper() {
        if (loaded) {
            return;
        }
        String library = System.getProperty(LIBRARY_PROPERTY, "orbalune_launcher");
        if (library.indexOf('/') >= 0) {
            System.load(library);
        } else {
            System.loadLibrary(library);
        }
        loaded = true;
    }

    /** A new pbuffer of the new size, current with the same context. */
    public void resize(int newWidth, int newHeight) {
        nativeResize(handle, newWidth, newHeight);
        width = newWidth;
        height = newHeight;
    }

    public void swap() {
        nativeSwap(handle);
    }

    /** The surface's pixels as 0xAARRGGBB, top row first. */
    public int[] readPixels() {
        int[] pixels = new int[width * height];
        nativeReadPixels(handle, width, height, pixels);
        return pixels;
    }

    /** The GL renderer and version strings. */
    public String describe() {
        return nativeDescribe(handle);
    }

    public int getWidth() {
        return width;
    }

    public int getHeight() {
        return height;
    }

    @Override
    public void close() {
        if (handle != 0) {
            nativeDestroy(handle);
            handle = 0;
        }
    }

    private static native long nativeCreate(int width, int height, boolean surfaceless);

    private static native void nativeResize(long handle, int width, int height);

    private static native void nativeSwap(long handle);

    private static native void nativeReadPixels(long handle, int width, int height, int[] pixels);

    private static native String nativeDescribe(long handle);

    private static native void nativeDestroy(long handle);
}
