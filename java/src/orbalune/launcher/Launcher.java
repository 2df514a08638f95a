package orbalune.launcher;

import com.pelmo.vumi.App;
import com.pelmo.vumi.MyRenderer;
import com.pelmo.vumi.NativeLibrary;
import java.io.File;
import java.io.IOException;
import java.util.List;

/**
 * Runs the library on the desktop: a renderer thread with an off-screen
 * OpenGL ES 1.1 context, scripted input, and frames written as PNG.
 * Exit status: 0 after a run, 1 when start-up or the run failed, 2 for a
 * bad command line or event file.
 */
public final class Launcher {
    private Launcher() {
    }

    public static void main(String[] args) throws InterruptedException {
        System.exit(run(args));
    }

    public static int run(String[] args) throws InterruptedException {
        Options options;
        List<ScriptedEvent> events = List.of();
        try {
            options = Options.parse(args);
            if (options.events != null) {
                events = EventScript.read(options.events.toPath());
            }
        } catch (Options.UsageException e) {
            if (!e.getMessage().isEmpty()) {
                System.err.println("launcher: " + e.getMessage());
            }
            System.err.println(Options.USAGE);
            return 2;
        } catch (EventScript.SyntaxException | IOException e) {
            System.err.println("launcher: " + e.getMessage());
            return 2;
        }
        if (options.library != null) {
            System.setProperty(NativeLibrary.PROPERTY, new File(options.library).getAbsolutePath());
        }
        if (options.surfaceLibrary != null) {
            System.setProperty(GlSurface.LIBRARY_PROPERTY, new File(options.surfaceLibrary).getAbsolutePath());
        }
        if (!options.dataDir.isDirectory() && !options.dataDir.mkdirs()) {
            System.err.println("launcher: cannot create " + options.dataDir);
            return 1;
        }
        App.create(options.dataDir);

        MyRenderer renderer = new MyRenderer(options.assetRoot.toPath());
        renderer.setSilentProfile(options.silent);
        RendererLoop loop = new RendererLoop(options, renderer);
        for (ScriptedEvent event : events) {
            loop.post(event);
        }
        Thread thread = new Thread(loop, "orbalune-renderer");
        thread.start();
        thread.join();

        if (loop.failure() != null) {
            System.err.println("launcher: renderer thread failed: " + loop.failure());
            loop.failure().printStackTrace();
            return 1;
        }
        for (File file : loop.writtenFrames()) {
            System.out.println("launcher: wrote " + file.getPath());
        }
        System.out.println("launcher: " + loop.framesRun() + " frames, last update " + loop.lastUpdateResult());
        return loop.initSucceeded() ? 0 : 1;
    }
}
