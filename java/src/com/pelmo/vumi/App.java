package com.pelmo.vumi;

import java.io.File;

/**
 * The application object (the stand-in for Android's application
 * context): it knows the application data folder, where saves and the
 * audio output's recording go. The native side reaches it through
 * getInstance().
 */
public final class App extends android.content.Context {
    /** The property naming the data folder of an App made on first use. */
    public static final String DATA_DIR_PROPERTY = "orbalune.dataDir";

    private static App instance;

    private final File dataDir;

    private App(File dataDir) {
        this.dataDir = dataDir;
    }

    /**
     * The application object; when none was created, one over the folder of
     * the property "orbalune.dataDir" (default: "orbalune-data" in the
     * working directory).
     */
    public static synchronized App getInstance() {
        if (instance == null) {
            String dir = System.getProperty(DATA_DIR_PROPERTY, "orbalune-data");
            instance = new App(new File(dir).getAbsoluteFile());
        }
        return instance;
    }

    /** Makes (or replaces) the application object over a data folder. */
    public static synchronized App create(File dataDir) {
        instance = new App(dataDir.getAbsoluteFile());
        return instance;
    }

    /** The application data folder (absolute). */
    public File getDataDir() {
        return dataDir;
    }
}
