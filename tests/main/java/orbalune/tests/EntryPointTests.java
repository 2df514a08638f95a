package orbalune.tests;

import com.pelmo.vumi.MyRenderer;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import orbalune.testapp.TestHooks;
import orbalune.tests.harness.Check;
import orbalune.tests.harness.Test;

/** The renderer's eight native methods, driven from Java against the recording test application. */
public class EntryPointTests extends NativeFixture {
    private static final List<String> START_UP =
        List.of("configure", "init", "created", "activate 1", "activateAudio 1");
    private static final List<String> SHUT_DOWN = List.of("activateAudio 0", "activate 0", "destroyed");
    private static final int LBUTTON = 57;
    private static final int KEY_BACK = 86;
    private static final int KEY_MENU = 87;

    @Test
    public void startUpRunsInOrderAndSetsTheDataRoots() {
        Check.isTrue(start(), "nativeInit");
        Check.lines(START_UP, TestHooks.takeEvents(), "events");
        Check.lines(List.of("init", "init successful"), TestHooks.takeDiagnostics(), "diagnostics");
        Check.equal(dataDir.toString(), TestHooks.readRoot(), "read root");
        Check.equal(dataDir.toString(), TestHooks.writeRoot(), "write root");
        Check.equal("data/x.lua", TestHooks.appPath("x.lua"), "the application's data path");
    }

    @Test
    public void dataFolderWithCharactersAboveUffffSurvives() throws Exception {
        Path odd = Files.createDirectories(temp.resolve("d\u00e9j\u00e0 \uD83D\uDE00 \uD834\uDD1E"));
        Check.isTrue(renderer.nativeInit(WIDTH, HEIGHT, odd.toString()), "nativeInit");
        Check.equal(odd.toString(), TestHooks.readRoot(), "read root");
        Check.equal(odd.toString(), TestHooks.writeRoot(), "write root");
        TestHooks.writeAppData("probe.txt", "saved".getBytes(StandardCharsets.UTF_8));
        Check.equal("saved", Files.readString(odd.resolve("probe.txt")), "file saved in that folder");
    }

    @Test
    public void stringsCrossAsUtf16() {
        String[] texts = {"", "plain", "\u00e9\u00e8", "\u20ac", "\uD83D\uDE00", "a\uD83D\uDE00b\uD834\uDD1Ec"};
        for (String text : texts) {
            Check.equal(text, TestHooks.echo(text), "round trip of " + text);
            Check.equal(text.getBytes(StandardCharsets.UTF_8).length, TestHooks.utf8Length(text),
                        "UTF-8 length of " + text);
        }
    }

    /** Each update's step for a clock advance, from a clock that starts at 10 s. */
    @Test
    public void timeStepIsClampedAndSigned() {
        TestHooks.setClock(10_000_000L);
        startClean();
        long[][] table = {
            // clock advance (us), expected step (us)
            {16_667, 16_667},
            {250_000, 100_000},   // a long gap advances 0.1 s
            {100_000, 100_000},
            {99_999, 99_999},
            {0, 0},
            {-5_000, 0},          // the clock went backwards
            {-3_000_000_000L, 0}, // far backwards: still 0, never a wrapped-around huge step
            {1, 1},
        };
        long clock = 10_000_000L;
        double deviceTime = 0;
        for (long[] row : table) {
            clock += row[0];
            TestHooks.setClock(clock);
            Check.isTrue(renderer.nativeUpdate(), "update");
            String[] events = TestHooks.takeEvents();
            Check.equal(1, events.length, "one update for advance " + row[0]);
            String[] word = events[0].split(" ");
            Check.equal("update", word[0], "event");
            double step = Double.parseDouble(word[1]);
            Check.near(row[1] / 1e6, step, 1e-6, "step for advance " + row[0]);
            Check.equal("3", word[2], "third argument");
            deviceTime += step;
            Check.near(deviceTime, Double.parseDouble(word[3].substring("time=".length())), 1e-5,
                       "device time after advance " + row[0]);
        }
    }

    @Test
    public void updateBeforeStartUpDoesNothingAndKeepsRunning() {
        TestHooks.setClock(1_000_000L);
        Check.isTrue(renderer.nativeUpdate(), "update before start-up");
        renderer.nativeInput(0, 5, 5, 0);
        renderer.nativeKeyInput(4, true);
        renderer.nativePause();
        renderer.nativeResume();
        Check.equal(1, renderer.nativeResize(10, 10), "resize before start-up");
        Check.lines(List.of(), TestHooks.takeEvents(), "no application code ran");
    }

    @Test
    public void updateWhileDeviceNotReadySkipsTheAppButMovesTheClock() {
        TestHooks.setClock(1_000_000L);
        startClean();
        TestHooks.setDeviceReady(false);
        TestHooks.setClock(1_080_000L);
        Check.isTrue(renderer.nativeUpdate(), "update while not ready");
        Check.lines(List.of(), TestHooks.takeEvents(), "no update reached the application");
        TestHooks.setDeviceReady(true);
        TestHooks.setClock(1_096_667L);
        Check.isTrue(renderer.nativeUpdate(), "update");
        String[] events = TestHooks.takeEvents();
        Check.equal(1, events.length, "one update");
        // Measured from the skipped update, not from start-up.
        Check.near(0.016667, Double.parseDouble(events[0].split(" ")[1]), 1e-6, "step");
    }

    private static final class TouchCase {
        final int action;
        final float x;
        final float y;
        final int pointer;
        final List<String> expected;
        final boolean lbuttonAfter;

        TouchCase(int action, float x, float y, int pointer, boolean lbuttonAfter, String... expected) {
            this.action = action;
            this.x = x;
            this.y = y;
            this.pointer = pointer;
            this.lbuttonAfter = lbuttonAfter;
            this.expected = Arrays.asList(expected);
        }
    }

    /** One touch sequence; each step's events and the LBUTTON state after it. */
    @Test
    public void touchesDrivePointerZeroAsTheLeftButton() {
        startClean();
        TouchCase[] steps = {
            new TouchCase(0, 30.9f, 40.2f, 1, false, "touchBegan 1 30 40"),
            new TouchCase(0, 10.9f, -3.7f, 0, true,
                          "touchBegan 0 10 -3", "mouseMove 10 -3", "keyDown LBUTTON"),
            new TouchCase(0, 11, 12, 0, true, "touchBegan 0 11 12"),         // a second down: no keyDown
            new TouchCase(2, 12, 13, 0, true, "touchMoved 0 12 13", "mouseMove 12 13"),
            new TouchCase(3, 14, 15, 0, true, "touchMoved 0 14 15", "mouseMove 14 15"),
            new TouchCase(4, 16, 17, 1, true, "touchMoved 1 16 17"),         // pointer 1: no mouse
            // NaN and values beyond int: 0 and the ends of the range, the same on every machine
            new TouchCase(2, Float.NaN, 3e9f, 1, true, "touchMoved 1 0 2147483647"),
            new TouchCase(2, Float.NEGATIVE_INFINITY, -3e9f, 0, true,
                          "touchMoved 0 -2147483648 -2147483648", "mouseMove -2147483648 -2147483648"),
            new TouchCase(5, 1, 1, 0, true),                                 // actions 5 and up: ignored
            new TouchCase(6, 1, 1, 0, true),
            new TouchCase(-1, 1, 1, 0, true),
            new TouchCase(1, 20, 21, 1, true, "touchEnded 1 20 21"),
            new TouchCase(1, 22, 23, 0, false, "touchEnded 0 22 23", "mouseMove 22 23", "keyUp LBUTTON"),
            new TouchCase(1, 24, 25, 0, false, "touchEnded 0 24 25"),        // up while not down: no keyUp
        };
        int i = 0;
        for (TouchCase step : steps) {
            renderer.nativeInput(step.action, step.x, step.y, step.pointer);
            Check.lines(step.expected, TestHooks.takeEvents(), "step " + i);
            Check.equal(step.lbuttonAfter, TestHooks.isKeyDown(LBUTTON), "LBUTTON after step " + i);
            i++;
        }
    }

    @Test
    public void onlyBackAndMenuKeysPassAndOnlyOnChange() {
        startClean();
        Object[][] steps = {
            // Android code, down, expected events, KEY_BACK down after, KEY_MENU down after
            {4, true, List.of("keyDown KEY_BACK"), true, false},
            {4, true, List.of(), true, false},                // held: no second keyDown
            {82, true, List.of("keyDown KEY_MENU"), true, true},
            {4, false, List.of("keyUp KEY_BACK"), false, true},
            {4, false, List.of(), false, true},               // not down: no keyUp
            {24, true, List.of(), false, true},               // volume up: ignored
            {25, false, List.of(), false, true},
            {0, true, List.of(), false, true},
            {82, false, List.of("keyUp KEY_MENU"), false, false},
        };
        int i = 0;
        for (Object[] step : steps) {
            renderer.nativeKeyInput((Integer) step[0], (Boolean) step[1]);
            @SuppressWarnings("unchecked")
            List<String> expected = (List<String>) step[2];
            Check.lines(expected, TestHooks.takeEvents(), "key step " + i);
            Check.equal(step[3], TestHooks.isKeyDown(KEY_BACK), "KEY_BACK after step " + i);
            Check.equal(step[4], TestHooks.isKeyDown(KEY_MENU), "KEY_MENU after step " + i);
            i++;
        }
    }

    @Test
    public void factoryReturningNullFailsStartUpWithItsMessage() {
        TestHooks.setFactoryFails(true);
        TestHooks.beginCaptureStdout();
        boolean ok = start();
        String printed = TestHooks.endCaptureStdout();
        Check.isFalse(ok, "nativeInit");
        Check.equal("EXCEPTION: Creating app failed\n", printed, "standard output");
        Check.lines(List.of("init", "Throwable from initialization, exiting...\n"), TestHooks.takeDiagnostics(),
                    "diagnostics");
        Check.lines(List.of("configure", "init"), TestHooks.takeEvents(), "events");
        Check.isFalse(TestHooks.appExists(), "no application");
        // Afterwards as before start-up.
        Check.isTrue(renderer.nativeUpdate(), "update");
        renderer.nativeInput(0, 1, 1, 0);
        Check.lines(List.of(), TestHooks.takeEvents(), "nothing reached an application");
        // A later start-up with a working factory succeeds.
        TestHooks.setFactoryFails(false);
        Check.isTrue(start(), "second nativeInit");
        Check.lines(START_UP, TestHooks.takeEvents(), "events of the second start-up");
    }

    /**
     * A start-up retried after a failed one releases the old device before
     * making the new one, so the state mirror describes GL's real state and
     * the 2D pass draws as it should.
     */
    @Test
    public void startUpAfterAFailedOneKeepsTheStateMirrorTrue() {
        TestHooks.setFactoryFails(true);
        Check.isFalse(start(), "failing nativeInit");
        TestHooks.setFactoryFails(false);
        Check.isTrue(start(), "second nativeInit");
        final int clear = 0xFF3366CC;
        final int fill = 0xFF20E040;
        TestHooks.setClearColour(clear);
        TestHooks.setFillColour(fill);
        Check.isTrue(renderer.nativeUpdate(), "update");
        Check.equal("", TestHooks.stateMirrorMismatches(), "mirror against glGet");
        int[] pixels = readPixels();
        int[][] probes = {
            // x, y, expected
            {1, 1, fill}, {WIDTH / 2 - 1, HEIGHT / 2 - 1, fill},
            {WIDTH / 2 + 1, 1, clear}, {1, HEIGHT / 2 + 1, clear}, {WIDTH - 1, HEIGHT - 1, clear},
        };
        for (int[] p : probes) {
            Check.equal(String.format("%08x", p[2]), String.format("%08x", pixels[p[1] * WIDTH + p[0]]),
                        "pixel (" + p[0] + ", " + p[1] + ")");
        }
    }

    /** A failing activate still stops or starts the audio; a failing activateAudio still deactivates. */
    @Test
    public void pauseResumeAndShutdownGuardEachHandlerApart() {
        Object[][] cases = {
            // failing handler, entry point, events that still arrive
            {"deactivate", (Call) MyRenderer::nativePause, List.of("activateAudio 0")},
            {"activate", (Call) MyRenderer::nativeResume, List.of("activateAudio 1")},
            {"deactivateAudio", (Call) MyRenderer::nativeDeinit, List.of("activate 0", "destroyed")},
        };
        for (Object[] c : cases) {
            for (int kind : new int[] {TestHooks.THROW_LANG, TestHooks.THROW_OTHER}) {
                TestHooks.reset();
                startClean();
                TestHooks.throwIn((String) c[0], kind);
                TestHooks.beginCaptureStdout();
                ((Call) c[1]).run(renderer);
                TestHooks.endCaptureStdout();
                TestHooks.throwIn("", TestHooks.THROW_NONE);
                @SuppressWarnings("unchecked")
                List<String> expected = (List<String>) c[2];
                Check.lines(expected, TestHooks.takeEvents(), c[0] + " kind " + kind);
                renderer.nativeDeinit();
            }
        }
    }

    @Test
    public void shutdownThenStartUpStartsOver() {
        startClean();
        renderer.nativeKeyInput(4, true);
        TestHooks.takeEvents();
        renderer.nativeDeinit();
        Check.lines(SHUT_DOWN, TestHooks.takeEvents(), "shutdown events");
        Check.lines(List.of("Deinit", "deinit done"), TestHooks.takeDiagnostics(), "shutdown diagnostics");
        Check.isFalse(TestHooks.appExists(), "application deleted");
        Check.equal("", TestHooks.readRoot(), "read root emptied");
        Check.equal("", TestHooks.writeRoot(), "write root emptied");
        Check.isTrue(renderer.nativeUpdate(), "update after shutdown");
        Check.lines(List.of(), TestHooks.takeEvents(), "nothing after shutdown");

        Check.isTrue(start(), "start-up again");
        Check.lines(START_UP, TestHooks.takeEvents(), "events");
        Check.isFalse(TestHooks.isKeyDown(KEY_BACK), "a new application starts with no keys down");
        Check.isTrue(renderer.nativeUpdate(), "update");
    }

    @Test
    public void secondStartUpShutsTheRunningApplicationDownFirst() {
        startClean();
        Check.isTrue(start(), "second nativeInit");
        List<String> expected = new ArrayList<>(SHUT_DOWN);
        expected.addAll(START_UP);
        Check.lines(expected, TestHooks.takeEvents(), "events");
        Check.isTrue(TestHooks.appExists(), "one application");
        Check.isTrue(renderer.nativeUpdate(), "update");
    }

    @Test
    public void pauseAndResumeForgetKeysAndTouches() {
        startClean();
        renderer.nativeInput(0, 5, 6, 0);
        renderer.nativeKeyInput(82, true);
        TestHooks.takeEvents();
        renderer.nativePause();
        Check.lines(List.of("activate 0", "activateAudio 0"), TestHooks.takeEvents(), "pause");
        Check.isFalse(TestHooks.isKeyDown(LBUTTON), "LBUTTON forgotten");
        Check.isFalse(TestHooks.isKeyDown(KEY_MENU), "KEY_MENU forgotten");
        Check.equal(0, TestHooks.touches().length, "touches forgotten");
        renderer.nativeResume();
        Check.lines(List.of("activate 1", "activateAudio 1"), TestHooks.takeEvents(), "resume");
        renderer.nativeInput(0, 7, 8, 0);
        Check.lines(List.of("touchBegan 0 7 8", "mouseMove 7 8", "keyDown LBUTTON"), TestHooks.takeEvents(),
                    "a new press after the pause");
    }

    @Test
    public void resizeResetsTheDeviceOnly() {
        startClean();
        Check.equal(1, renderer.nativeResize(32, 24), "result");
        Check.lines(List.of(), TestHooks.takeEvents(), "the application is not told");
        Check.lines(List.of("resize (32, 24)"), TestHooks.takeDiagnostics(), "diagnostics");
        Check.isTrue(renderer.nativeUpdate(), "update after resize");
    }

    @Test
    public void quitRequestStopsTheLoopAndStays() {
        startClean();
        TestHooks.setQuitOnUpdate(7);
        Check.isFalse(renderer.nativeUpdate(), "update after the quit request");
        Check.isTrue(TestHooks.quitRequested(), "quit requested");
        Check.equal(7, TestHooks.exitCode(), "exit code");
        TestHooks.setQuitOnUpdate(-1);
        Check.isFalse(renderer.nativeUpdate(), "the request stays");
    }

    private interface Call {
        void run(MyRenderer r);
    }

    private static final class FailureCase {
        final String handler;
        final Call call;
        final String lineAboutThrowable;
        final String lineAboutOther;

        FailureCase(String handler, Call call, String what) {
            this.handler = handler;
            this.call = call;
            this.lineAboutThrowable = "Throwable from " + what + ", going on...\n";
            this.lineAboutOther = "Unknown exception from " + what + ", going on...\n";
        }
    }

    /** A failing handler under each entry point is reported there and never reaches Java. */
    @Test
    public void failingHandlersAreReportedAndTheEntryPointGoesOn() {
        FailureCase[] cases = {
            new FailureCase("touchBegan", r -> r.nativeInput(0, 1, 2, 3), "input"),
            new FailureCase("touchMoved", r -> r.nativeInput(2, 1, 2, 3), "input"),
            new FailureCase("keyDown", r -> r.nativeKeyInput(4, true), "key input"),
            new FailureCase("deactivate", MyRenderer::nativePause, "pause"),
            new FailureCase("activate", MyRenderer::nativeResume, "resume"),
            new FailureCase("deactivateAudio", MyRenderer::nativeDeinit, "shutdown"),
        };
        for (FailureCase c : cases) {
            for (int kind : new int[] {TestHooks.THROW_LANG, TestHooks.THROW_OTHER}) {
                TestHooks.reset();
                startClean();
                TestHooks.throwIn(c.handler, kind);
                TestHooks.beginCaptureStdout();
                c.call.run(renderer);
                String printed = TestHooks.endCaptureStdout();
                String what = c.handler + " kind " + kind;
                if (kind == TestHooks.THROW_LANG) {
                    Check.equal("EXCEPTION: Test failure in " + c.handler + "\n", printed, what + ": output");
                    Check.isTrue(Arrays.asList(TestHooks.takeDiagnostics()).contains(c.lineAboutThrowable), what + ": line");
                } else {
                    Check.equal("", printed, what + ": output");
                    Check.isTrue(Arrays.asList(TestHooks.takeDiagnostics()).contains(c.lineAboutOther), what + ": line");
                }
                TestHooks.throwIn("", TestHooks.THROW_NONE);
                if (c.handler.equals("deactivateAudio")) {
                    Check.isFalse(TestHooks.appExists(), what + ": shutdown still deleted the application");
                } else {
                    Check.isTrue(renderer.nativeUpdate(), what + ": the next frame runs");
                }
                renderer.nativeDeinit();
            }
        }
    }

    @Test
    public void failingUpdateReturnsFalseAndTheNextFrameRuns() {
        startClean();
        Object[][] kinds = {
            {TestHooks.THROW_LANG, "Throwable from mainloop, exiting...\n", "EXCEPTION: Test failure in update\n"},
            {TestHooks.THROW_OTHER, "Unknown exception from mainloop, exiting...\n", ""},
        };
        for (Object[] kind : kinds) {
            TestHooks.throwIn("update", (Integer) kind[0]);
            TestHooks.beginCaptureStdout();
            boolean result = renderer.nativeUpdate();
            String printed = TestHooks.endCaptureStdout();
            Check.isFalse(result, "failing update");
            Check.lines(List.of((String) kind[1]), TestHooks.takeDiagnostics(), "diagnostics");
            Check.equal(kind[2], printed, "standard output");
            TestHooks.throwIn("", TestHooks.THROW_NONE);
            Check.isTrue(renderer.nativeUpdate(), "next update");
        }
    }

    @Test
    public void callbackAfterAnEntryPointReturnedReadsThroughTheRenderer() throws Exception {
        Files.createDirectories(assets.resolve("data"));
        Files.writeString(assets.resolve("data/hello.txt"), "hello \uD83D\uDE00");
        startClean();
        Check.isTrue(renderer.nativeUpdate(), "update");
        final byte[][] read = new byte[1][];
        renderer.post(() -> read[0] = TestHooks.readShippedFile("data/hello.txt"));
        Check.equal(1, renderer.runCallbacks(), "callbacks run");
        Check.notNull(read[0], "file read after the entry point returned");
        Check.equal("hello \uD83D\uDE00", new String(read[0], StandardCharsets.UTF_8), "content");
        Check.equal(List.of("data/hello.txt"), renderer.getReadNames(), "names readFile received");
        Check.isNull(TestHooks.readShippedFile("data/missing.txt"), "missing file");
    }

    @Test
    public void anotherRendererObjectReplacesTheHeldOne() throws Exception {
        Path otherAssets = Files.createDirectories(temp.resolve("other"));
        Files.writeString(otherAssets.resolve("which.txt"), "other");
        Files.writeString(assets.resolve("which.txt"), "first");
        startClean();
        Check.equal("first", new String(TestHooks.readShippedFile("which.txt"), StandardCharsets.UTF_8), "first");
        MyRenderer other = new MyRenderer(otherAssets);
        Check.isTrue(other.nativeUpdate(), "update from another object");
        Check.equal("other", new String(TestHooks.readShippedFile("which.txt"), StandardCharsets.UTF_8), "other");
        renderer.nativeDeinit();
        Check.isNull(TestHooks.readShippedFile("which.txt"), "no renderer object after shutdown");
    }

    @Test
    public void silentProfileComesFromTheRendererObject() {
        startClean();
        renderer.setSilentProfile(true);
        Check.isTrue(TestHooks.isSilentProfile(), "silent");
        renderer.setSilentProfile(false);
        Check.isFalse(TestHooks.isSilentProfile(), "not silent");
    }

    /** A renderer whose silent-profile query fails on the Java side. */
    public static final class FailingRenderer extends MyRenderer {
        public FailingRenderer(Path root) {
            super(root);
        }

        @Override
        public boolean isSilentProfile() {
            throw new IllegalStateException("no audio manager");
        }
    }

    @Test
    public void javaFailuresAndMissingMethodsAreClearFailures() {
        renderer = new FailingRenderer(assets);
        startClean();
        RuntimeException e = Check.throwsA(RuntimeException.class, TestHooks::isSilentProfile, "failing Java method");
        Check.equal("Java exception in isSilentProfile: java.lang.IllegalStateException: no audio manager",
                    e.getMessage(), "message");
        Check.equal("Java method noSuchMethod ()V not found",
                    TestHooks.lookUpFailure("com/pelmo/vumi/MyRenderer", "noSuchMethod"), "missing method");
        Check.equal("Java class com/pelmo/vumi/NoSuchClass not found",
                    TestHooks.lookUpFailure("com/pelmo/vumi/NoSuchClass", "run"), "missing class");
        Check.equal("no failure", TestHooks.lookUpFailure("java/lang/Thread", "run"), "present method");
    }
}
