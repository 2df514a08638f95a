package com.pelmo.vumi;

/**
 * Loads the native library once per class loader. The system property
 * "orbalune.library" names it: a path (containing '/') is loaded as it
 * stands, anything else as a library name on java.library.path; without the
 * property the library is "orbalune" (liborbalune.so).
 */
public final class NativeLibrary {
    /** The property naming the library to load. */
    public static final String PROPERTY = "orbalune.library";

    private static boolean loaded;

    private NativeLibrary() {
    }

    /** Loads the library when it is not loaded yet. */
    public static synchronized void load() {
        if (loaded) {
            return;
        }
        String library = System.getProperty(PROPERTY, "orbalune");
        if (library.indexOf('/') >= 0) {
            System.load(library);
        } else {
            System.loadLibrary(library);
        }
        loaded = true;
    }
}
