package orbalune.launcher;

import com.pelmo.vumi.MyRenderer;

/**
 * One input or lifecycle event for the renderer, due before the update of
 * a given frame.
 */
public abstract class ScriptedEvent {
    /** The frame before whose update the event is delivered. */
    public final int frame;

    protected ScriptedEvent(int frame) {
        this.frame = frame;
    }

    /** Delivers the event on the renderer thread. */
    public abstract void deliver(MyRenderer renderer, RendererLoop loop);

    /** A touch: action, position, pointer id. */
    public static final class Touch extends ScriptedEvent {
        final int action;
        final float x;
        final float y;
        final int pointer;

        public Touch(int frame, int action, float x, float y, int pointer) {
            super(frame);
            this.action = action;
            this.x = x;
            this.y = y;
            this.pointer = pointer;
        }

        @Override
        public void deliver(MyRenderer renderer, RendererLoop loop) {
            renderer.nativeInput(action, x, y, pointer);
        }
    }

    /** An Android key code going down or up. */
    public static final class Key extends ScriptedEvent {
        final int code;
        final boolean down;

        public Key(int frame, int code, boolean down) {
            super(frame);
            this.code = code;
            this.down = down;
        }

        @Override
        public void deliver(MyRenderer renderer, RendererLoop loop) {
            renderer.nativeKeyInput(code, down);
        }
    }

    /** A new surface size: the pbuffer first, then the native side. */
    public static final class Resize extends ScriptedEvent {
        final int width;
        final int height;

        public Resize(int frame, int width, int height) {
            super(frame);
            this.width = width;
            this.height = height;
        }

        @Override
        public void deliver(MyRenderer renderer, RendererLoop loop) {
            loop.resizeSurface(width, height);
            renderer.nativeResize(width, height);
        }
    }

    public static final class Pause extends ScriptedEvent {
        public Pause(int frame) {
            super(frame);
        }

        @Override
        public void deliver(MyRenderer renderer, RendererLoop loop) {
            renderer.nativePause();
        }
    }

    public static final class Resume extends ScriptedEvent {
        public Resume(int frame) {
            super(frame);
        }

        @Override
        public void deliver(MyRenderer renderer, RendererLoop loop) {
            renderer.nativeResume();
        }
    }

    /** Writes this frame (after its update) to a PNG. */
    public static final class Dump extends ScriptedEvent {
        public Dump(int frame) {
            super(frame);
        }

        @Override
        public void deliver(MyRenderer renderer, RendererLoop loop) {
            loop.requestDump();
        }
    }

    /** Ends the run before this frame's update. */
    public static final class Quit extends ScriptedEvent {
        public Quit(int frame) {
            super(frame);
        }

        @Override
        public void deliver(MyRenderer renderer, RendererLoop loop) {
            loop.requestQuit();
        }
    }
}
