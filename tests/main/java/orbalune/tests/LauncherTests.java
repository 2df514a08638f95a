package orbalune.tests;

import java.util.List;
import orbalune.launcher.EventScript;
import orbalune.launcher.Options;
import orbalune.launcher.ScriptedEvent;
import orbalune.tests.harness.Check;
import orbalune.tests.harness.Test;

/** The launcher's command line and event scripts. */
public class LauncherTests {
    @Test
    public void eventScriptLinesBecomeEvents() throws Exception {
        List<ScriptedEvent> events = EventScript.parse(List.of(
            "# frame event ...",
            "",
            "3 touch 0 10.5 20 0   # pointer 0 down",
            "4 key 4 down",
            "5 key 82 up",
            "6 resize 80 60",
            "7 pause",
            "8 resume",
            "9 dump",
            "10 quit"), "script");
        Object[][] expected = {
            {3, ScriptedEvent.Touch.class}, {4, ScriptedEvent.Key.class}, {5, ScriptedEvent.Key.class},
            {6, ScriptedEvent.Resize.class}, {7, ScriptedEvent.Pause.class}, {8, ScriptedEvent.Resume.class},
            {9, ScriptedEvent.Dump.class}, {10, ScriptedEvent.Quit.class},
        };
        Check.equal(expected.length, events.size(), "events");
        for (int i = 0; i < expected.length; i++) {
            Check.equal(expected[i][0], events.get(i).frame, "frame of event " + i);
            Check.equal(expected[i][1], events.get(i).getClass(), "kind of event " + i);
        }
    }

    @Test
    public void malformedScriptLinesNameTheLine() {
        String[][] table = {
            {"1 touch 0 1 2", "expected 4 arguments"},
            {"x pause", "not an integer: x"},
            {"-1 pause", "negative frame"},
            {"1 key 4 sideways", "expected down or up"},
            {"1 resize 0 10", "size must be positive"},
            {"1 touch 0 NaN 2 0", "not a number: NaN"},
            {"1 jump", "unknown event jump"},
            {"7", "expected a frame and an event"},
        };
        for (String[] row : table) {
            EventScript.SyntaxException e = Check.throwsA(EventScript.SyntaxException.class,
                () -> EventScript.parse(List.of("0 pause", row[0]), "s.txt"), row[0]);
            Check.isTrue(e.getMessage().startsWith("s.txt:2: " + row[1]), "message for " + row[0] + ": " + e.getMessage());
        }
    }

    @Test
    public void optionsParseAndRejectBadValues() throws Exception {
        Options o = Options.parse(new String[] {"--size", "96x64", "--frames", "5", "--dump", "1,3,last",
                                                "--data", "d", "--out", "f", "--silent", "--display"});
        Check.equal(96, o.width, "width");
        Check.equal(64, o.height, "height");
        Check.equal(5, o.frames, "frames");
        Check.isTrue(o.dumpFrames.contains(1) && o.dumpFrames.contains(3), "dump frames");
        Check.isTrue(o.dumpLast, "dump last");
        Check.isTrue(o.silent, "silent");
        Check.isFalse(o.surfaceless, "display");
        String[][] bad = {
            {"--size", "96"}, {"--size", "0x10"}, {"--frames", "-2"}, {"--frames"}, {"--bogus"}, {"--dump", "x"},
        };
        for (String[] args : bad) {
            Check.throwsA(Options.UsageException.class, () -> Options.parse(args), String.join(" ", args));
        }
    }
}
