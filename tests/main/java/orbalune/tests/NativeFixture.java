package orbalune.tests;

import com.pelmo.vumi.App;
import com.pelmo.vumi.MyRenderer;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Comparator;
import java.util.stream.Stream;
import orbalune.launcher.GlSurface;
import orbalune.testapp.TestHooks;
import orbalune.tests.harness.Fixture;

/**
 * Each case gets a fresh test build state, a shipped-file root and an
 * application data folder in a temporary folder, and a renderer; the test
 * thread is the renderer thread, with one GL context current for the run.
 * Every case ends with a shutdown.
 */
public abstract class NativeFixture implements Fixture {
    public static final int WIDTH = 64;
    public static final int HEIGHT = 48;

    private static GlSurface surface;

    protected Path temp;
    protected Path assets;
    protected Path dataDir;
    protected MyRenderer renderer;

    @Override
    public void setUp() throws Exception {
        if (surface == null) {
            surface = new GlSurface(WIDTH, HEIGHT, true);
        }
        TestHooks.reset();
        temp = Files.createTempDirectory("orbalune-main-test");
        assets = Files.createDirectories(temp.resolve("assets"));
        dataDir = Files.createDirectories(temp.resolve("appdata"));
        App.create(dataDir.toFile());
        renderer = new MyRenderer(assets);
    }

    @Override
    public void tearDown() throws Exception {
        renderer.nativeDeinit();
        TestHooks.reset();
        deleteTree(temp);
    }

    /** The pixels of the GL surface, top row first, as ARGB. */
    protected static int[] readPixels() {
        return surface.readPixels();
    }

    /** Start-up at WIDTH x HEIGHT over the data folder. */
    protected boolean start() {
        return renderer.nativeInit(WIDTH, HEIGHT, dataDir.toString());
    }

    /** Start-up, with the records emptied afterwards. */
    protected void startClean() {
        if (!start()) {
            throw new AssertionError("start-up failed");
        }
        TestHooks.takeEvents();
        TestHooks.takeDiagnostics();
    }

    static void deleteTree(Path root) throws IOException {
        if (root == null || !Files.exists(root)) {
            return;
        }
        try (Stream<Path> paths = Files.walk(root)) {
            for (Path p : (Iterable<Path>) paths.sorted(Comparator.reverseOrder())::iterator) {
                Files.delete(p);
            }
        }
    }
}
