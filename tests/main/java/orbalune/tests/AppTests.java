package orbalune.tests;

import java.util.List;
import orbalune.testapp.TestHooks;
import orbalune.tests.harness.Check;
import orbalune.tests.harness.Test;

/** The application base class: the key table, the touch list, the data path and the platform interface. */
public class AppTests extends NativeFixture {
    private static final String[] KEY_NAMES = {
        "NONE", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S",
        "T", "U", "V", "W", "X", "Y", "Z", "PAGEDOWN", "PAGEUP", "HOME", "END", "INSERT", "DELETE", "RETURN",
        "SHIFT", "CONTROL", "TAB", "SPACE", "BACKSPACE", "PAUSE", "ESCAPE", "F1", "F2", "F3", "F4", "F5", "F6",
        "F7", "F8", "F9", "F10", "F11", "F12", "LEFT", "RIGHT", "UP", "DOWN", "LBUTTON", "MBUTTON", "RBUTTON",
        "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "MULTIPLY", "ADD", "SUBTRACT", "DIVIDE", "LEFTSOFT",
        "RIGHTSOFT", "MIDDLE", "ASTERISK", "HASH", "CLEAR", "EDIT", "SEND", "VOLUME_UP", "VOLUME_DOWN",
        "KEY_GAMING_A", "KEY_GAMING_B", "KEY_BACK", "KEY_MENU", "KEY_ALT",
    };

    @Test
    public void keyTableHasAllNamesInOrder() {
        Check.equal(89, KEY_NAMES.length, "names in this table");
        Check.equal(89, TestHooks.keyCount(), "keys");
        for (int key = 0; key < KEY_NAMES.length; key++) {
            Check.equal(KEY_NAMES[key], TestHooks.keyName(key), "name of key " + key);
        }
    }

    /** A touch sequence (action and pointer id per step; pointer 0 is avoided) and the list it leaves. */
    private static final class TouchListCase {
        final String name;
        final int[][] steps;
        final int[] expected;

        TouchListCase(String name, int[][] steps, int... expected) {
            this.name = name;
            this.steps = steps;
            this.expected = expected;
        }
    }

    @Test
    public void touchListKeepsActiveTouchesInOrder() {
        startClean();
        TouchListCase[] cases = {
            new TouchListCase("begin 3, begin 5, end 3",
                              new int[][] {{0, 3, 1, 1}, {0, 5, 2, 2}, {1, 3, 0, 0}}, 5, 2, 2),
            new TouchListCase("move of an id not in the list",
                              new int[][] {{0, 4, 1, 1}, {2, 9, 7, 7}}, 4, 1, 1),
            new TouchListCase("begin 2 twice, end 2",
                              new int[][] {{0, 2, 1, 1}, {0, 2, 3, 3}, {1, 2, 0, 0}}, 2, 3, 3),
            new TouchListCase("a move reaches the first of two equal ids",
                              new int[][] {{0, 2, 1, 1}, {0, 2, 3, 3}, {2, 2, 8, 9}}, 2, 8, 9, 2, 3, 3),
            new TouchListCase("end in the middle keeps the order",
                              new int[][] {{0, 1, 1, 1}, {0, 2, 2, 2}, {0, 3, 3, 3}, {1, 2, 0, 0}}, 1, 1, 1, 3, 3, 3),
            new TouchListCase("end of an id not in the list",
                              new int[][] {{0, 6, 1, 1}, {1, 7, 0, 0}}, 6, 1, 1),
            new TouchListCase("moves overwrite in place",
                              new int[][] {{0, 1, 1, 1}, {0, 2, 2, 2}, {3, 1, 5, 6}, {4, 2, 7, 8}}, 1, 5, 6, 2, 7, 8),
        };
        for (TouchListCase c : cases) {
            renderer.nativePause(); // empties the list
            for (int[] step : c.steps) {
                renderer.nativeInput(step[0], step[2], step[3], step[1]);
            }
            Check.equal(java.util.Arrays.toString(c.expected), java.util.Arrays.toString(TestHooks.touches()),
                        c.name);
        }
    }

    @Test
    public void pathJoinsTheDataPathAndTheName() {
        startClean();
        String[][] table = {
            // data path, name, full name
            {"data", "gamelogic.lua", "data/gamelogic.lua"},
            {"data", "scripts/loadlist.lua", "data/scripts/loadlist.lua"},
            {"data", "", "data/"},
            {"data", "shaders/", "data/shaders/"},
            {"", "file.txt", "file.txt"},
        };
        for (String[] row : table) {
            TestHooks.setAppDataPath(row[0]);
            Check.equal(row[2], TestHooks.appPath(row[1]), "path(" + row[1] + ") over " + row[0]);
        }
    }

    @Test
    public void deleteAppWithoutAnApplicationStillEmptiesTheRoots() {
        TestHooks.setRoots(dataDir.toString());
        Check.isFalse(TestHooks.appExists(), "no application");
        TestHooks.deleteApp();
        Check.equal("", TestHooks.readRoot(), "read root");
        Check.equal("", TestHooks.writeRoot(), "write root");
    }

    @Test
    public void platformInterfaceAnswersAsAPhone() {
        startClean();
        Check.equal("defaultDataPath='' fullscreen=1 captureMouse(false)=1 captureMouse(true)=1 mouseCaptured=0",
                    TestHooks.platformAnswers(), "answers");
        Check.lines(List.of(), TestHooks.takeEvents(), "no events");
    }
}
