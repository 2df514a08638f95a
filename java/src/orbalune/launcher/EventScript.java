package orbalune.launcher;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;

/**
 * A file of scripted events, one per line, each due before the update of
 * its frame (counted from 0); '#' starts a comment:
 *
 *   FRAME touch ACTION X Y POINTER   (action 0 down, 1 up, 2 move)
 *   FRAME key CODE down|up           (Android key code: 4 back, 82 menu)
 *   FRAME resize WIDTH HEIGHT
 *   FRAME pause
 *   FRAME resume
 *   FRAME dump                       (write this frame to a PNG)
 *   FRAME quit
 */
public final class EventScript {
    private EventScript() {
    }

    /** A malformed line: the message names the file and the line. */
    public static final class SyntaxException extends Exception {
        private static final long serialVersionUID = 1L;

        SyntaxException(String message) {
            super(message);
        }
    }

    public static List<ScriptedEvent> read(Path file) throws IOException, SyntaxException {
        return parse(Files.readAllLines(file, StandardCharsets.UTF_8), file.toString());
    }

    public static List<ScriptedEvent> parse(List<String> lines, String name) throws SyntaxException {
        List<ScriptedEvent> events = new ArrayList<>();
        int number = 0;
        for (String raw : lines) {
            number++;
            int hash = raw.indexOf('#');
            String line = (hash >= 0 ? raw.substring(0, hash) : raw).trim();
            if (line.isEmpty()) {
                continue;
            }
            String[] word = line.split("\\s+");
            try {
                events.add(event(word));
            } catch (IllegalArgumentException e) {
                throw new SyntaxException(name + ":" + number + ": " + e.getMessage() + ": " + raw.trim());
            }
        }
        return events;
    }

    private static ScriptedEvent event(String[] word) {
        if (word.length < 2) {
            throw new IllegalArgumentException("expected a frame and an event");
        }
        int frame = integer(word[0]);
        if (frame < 0) {
            throw new IllegalArgumentException("negative frame");
        }
        switch (word[1]) {
            case "touch":
                count(word, 6);
                return new ScriptedEvent.Touch(frame, integer(word[2]), number(word[3]), number(word[4]),
                                               integer(word[5]));
            case "key":
                count(word, 4);
                if (!word[3].equals("down") && !word[3].equals("up")) {
                    throw new IllegalArgumentException("expected down or up");
                }
                return new ScriptedEvent.Key(frame, integer(word[2]), word[3].equals("down"));
            case "resize":
                count(word, 4);
                int width = integer(word[2]);
                int height = integer(word[3]);
                if (width <= 0 || height <= 0) {
                    throw new IllegalArgumentException("size must be positive");
                }
                return new ScriptedEvent.Resize(frame, width, height);
            case "pause":
                count(word, 2);
                return new ScriptedEvent.Pause(frame);
            case "resume":
                count(word, 2);
                return new ScriptedEvent.Resume(frame);
            case "dump":
                count(word, 2);
                return new ScriptedEvent.Dump(frame);
            case "quit":
                count(word, 2);
                return new ScriptedEvent.Quit(frame);
            default:
                throw new IllegalArgumentException("unknown event " + word[1]);
        }
    }

    private static void count(String[] word, int expected) {
        if (word.length != expected) {
            throw new IllegalArgumentException("expected " + (expected - 2) + " arguments");
        }
    }

    private static int integer(String text) {
        try {
            return Integer.parseInt(text);
        } catch (NumberFormatException e) {
            throw new IllegalArgumentException("not an integer: " + text);
        }
    }

    private static float number(String text) {
        try {
            float value = Float.parseFloat(text);
            if (Float.isNaN(value) || Float.isInfinite(value)) {
                throw new NumberFormatException();
            }
            return value;
        } catch (NumberFormatException e) {
            throw new IllegalArgumentException("not a number: " + text);
        }
    }
}
