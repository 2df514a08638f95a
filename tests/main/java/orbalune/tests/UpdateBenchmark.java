package orbalune.tests;

import com.pelmo.vumi.App;
import com.pelmo.vumi.MyRenderer;
import java.nio.file.Files;
import java.nio.file.Path;
import orbalune.launcher.GlSurface;
import orbalune.testapp.TestHooks;

/**
 * ns per nativeUpdate with an application that does nothing, beside an
 * empty native call from the same loop (the floor of a JNI call).
 *
 *   UpdateBenchmark [iterations]
 */
public final class UpdateBenchmark {
    private UpdateBenchmark() {
    }

    public static void main(String[] args) throws Exception {
        int iterations = args.length > 0 ? Integer.parseInt(args[0]) : 2_000_000;
        Path dir = Files.createTempDirectory("orbalune-bench");
        try (GlSurface surface = new GlSurface(64, 48, true)) {
            System.out.println("GL: " + surface.describe());
            App.create(dir.toFile());
            MyRenderer renderer = new MyRenderer(dir);
            TestHooks.reset();
            if (!renderer.nativeInit(64, 48, dir.toString())) {
                throw new IllegalStateException("nativeInit failed");
            }
            TestHooks.setQuiet(true);
            for (int round = 0; round < 3; round++) {
                double empty = time(iterations, () -> TestHooks.nothing());
                double update = time(iterations, () -> {
                    if (!renderer.nativeUpdate()) {
                        throw new IllegalStateException("update asked to stop");
                    }
                });
                System.out.printf("round %d: empty JNI call %.1f ns, nativeUpdate (idle app) %.1f ns, difference %.1f ns%n",
                                  round, empty, update, update - empty);
            }
            renderer.nativeDeinit();
        } finally {
            NativeFixture.deleteTree(dir);
        }
    }

    private static double time(int iterations, Runnable body) {
        for (int i = 0; i < iterations / 10; i++) {
            body.run();
        }
        long start = System.nanoTime();
        for (int i = 0; i < iterations; i++) {
            body.run();
        }
        return (System.nanoTime() - start) / (double) iterations;
    }
}
