package orbalune.launcher;

import com.pelmo.vumi.MyRenderer;
import java.io.File;
import java.io.IOException;
import java.util.ArrayList;
import java.util.List;
import java.util.Set;
import java.util.concurrent.ConcurrentLinkedQueue;

/**
 * The renderer thread: makes the GL context current, starts the library,
 * then per frame delivers the events that are due (input, resize, pause,
 * resume), runs the queued Java callbacks, calls nativeUpdate, writes the
 * frame when asked and swaps; nativeDeinit comes last. Events may be
 * queued from any thread; they are delivered on this one.
 */
public final class RendererLoop implements Runnable {
    private final Options options;
    private final MyRenderer renderer;
    private final ConcurrentLinkedQueue<ScriptedEvent> incoming = new ConcurrentLinkedQueue<>();
    private final List<ScriptedEvent> pending = new ArrayList<>();
    private GlSurface surface;
    private boolean dumpRequested;
    private boolean quitRequested;
    private int framesRun;
    private boolean initOk;
    private boolean lastUpdate = true;
    private final List<File> written = new ArrayList<>();
    private volatile Throwable failure;

    public RendererLoop(Options options, MyRenderer renderer) {
        this.options = options;
        this.renderer = renderer;
    }

    /** Queues an event (any thread). */
    public void post(ScriptedEvent event) {
        incoming.add(event);
    }

    void resizeSurface(int width, int height) {
        surface.resize(width, height);
    }

    void requestDump() {
        dumpRequested = true;
    }

    void requestQuit() {
        quitRequested = true;
    }

    @Override
    public void run() {
        try {
            loop();
        } catch (Throwable t) {
            failure = t;
        }
    }

    private void loop() throws IOException {
        try (GlSurface gl = new GlSurface(options.width, options.height, options.surfaceless)) {
            surface = gl;
            System.out.println("launcher: " + gl.describe());
            initOk = renderer.nativeInit(options.width, options.height, options.dataDir.getAbsolutePath());
            System.out.println("launcher: nativeInit " + initOk);
            if (initOk) {
                frames();
            }
            renderer.nativeDeinit();
        }
    }

    private void frames() throws IOException {
        FrameWriter writer = new FrameWriter(options.frameDir);
        Set<Integer> dumps = options.dumpFrames;
        final long start = System.nanoTime();
        for (int frame = 0; frame < options.frames; frame++) {
            pace(start, frame);
            deliver(frame);
            if (quitRequested) {
                break;
            }
            renderer.runCallbacks();
            lastUpdate = renderer.nativeUpdate();
            framesRun++;
            boolean last = frame == options.frames - 1 || !lastUpdate;
            if (dumpRequested || dumps.contains(frame) || (options.dumpLast && last)) {
                written.add(writer.write(frame, surface.getWidth(), surface.getHeight(), surface.readPixels()));
                dumpRequested = false;
            }
            surface.swap();
            if (!lastUpdate) {
                break;
            }
        }
        renderer.runCallbacks();
    }

    /** With --fps, waits until the frame's due time (frame / fps seconds after start). */
    private void pace(long start, int frame) {
        if (options.fps <= 0) {
            return;
        }
        long due = start + frame * 1_000_000_000L / options.fps;
        long wait;
        while ((wait = due - System.nanoTime()) > 0) {
            try {
                Thread.sleep(wait / 1_000_000L, (int) (wait % 1_000_000L));
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
                return;
            }
        }
    }

    /** Moves queued events over and delivers, in queue order, those due by this frame. */
    private void deliver(int frame) {
        ScriptedEvent event;
        while ((event = incoming.poll()) != null) {
            pending.add(event);
        }
        List<ScriptedEvent> due = new ArrayList<>();
        pending.removeIf(e -> {
            if (e.frame <= frame) {
                due.add(e);
                return true;
            }
            return false;
        });
        for (ScriptedEvent e : due) {
            e.deliver(renderer, this);
        }
    }

    public boolean initSucceeded() {
        return initOk;
    }

    public int framesRun() {
        return framesRun;
    }

    public boolean lastUpdateResult() {
        return lastUpdate;
    }

    public List<File> writtenFrames() {
        return written;
    }

    public Throwable failure() {
        return failure;
    }
}
