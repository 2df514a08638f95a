package orbalune.launcher;

import java.io.File;
import java.util.HashSet;
import java.util.Set;

/** The launcher's command line. */
public final class Options {
    public int width = 480;
    public int height = 320;
    public File dataDir = new File("orbalune-data");
    public File assetRoot = new File(".");
    public int frames = 300;
    /** Frames per second the run is paced at; 0 runs them as fast as they come. */
    public int fps;
    public File events;
    public File frameDir = new File("frames");
    public final Set<Integer> dumpFrames = new HashSet<>();
    public boolean dumpLast;
    public boolean surfaceless = true;
    public boolean silent;
    public String library;
    public String surfaceLibrary;

    public static final String USAGE = String.join("\n",
        "usage: java -cp orbalune.jar orbalune.launcher.Launcher [options]",
        "  --size WxH             surface size (480x320)",
        "  --data DIR             application data folder (orbalune-data)",
        "  --assets DIR           root of the shipped files that readFile serves (.)",
        "  --frames N             frames to run (300); fewer when the game quits",
        "  --fps N                pace the frames at N per second (as fast as possible)",
        "  --events FILE          scripted input events",
        "  --out DIR              where frames are written (frames)",
        "  --dump N[,N...]|last   frames to write as PNG",
        "  --display              EGL's default display instead of the surfaceless platform",
        "  --silent               the phone is in its silent profile",
        "  --library PATH         the native library (liborbalune.so on java.library.path)",
        "  --surface-library PATH the launcher's GL helper (liborbalune_launcher.so)");

    /** A bad command line. */
    public static final class UsageException extends Exception {
        private static final long serialVersionUID = 1L;

        UsageException(String message) {
            super(message);
        }
    }

    public static Options parse(String[] args) throws UsageException {
        Options o = new Options();
        for (int i = 0; i < args.length; i++) {
            String arg = args[i];
            switch (arg) {
                case "--size": {
                    String[] wh = value(args, ++i, arg).split("x");
                    if (wh.length != 2) {
                        throw new UsageException("--size needs WxH");
                    }
                    o.width = positive(wh[0], arg);
                    o.height = positive(wh[1], arg);
                    break;
                }
                case "--data":
                    o.dataDir = new File(value(args, ++i, arg));
                    break;
                case "--assets":
                    o.assetRoot = new File(value(args, ++i, arg));
                    break;
                case "--frames":
                    o.frames = positive(value(args, ++i, arg), arg);
                    break;
                case "--fps":
                    o.fps = nonNegative(value(args, ++i, arg), arg);
                    break;
                case "--events":
                    o.events = new File(value(args, ++i, arg));
                    break;
                case "--out":
                    o.frameDir = new File(value(args, ++i, arg));
                    break;
                case "--dump":
                    for (String frame : value(args, ++i, arg).split(",")) {
                        if (frame.equals("last")) {
                            o.dumpLast = true;
                        } else {
                            o.dumpFrames.add(nonNegative(frame, arg));
                        }
                    }
                    break;
                case "--display":
                    o.surfaceless = false;
                    break;
                case "--silent":
                    o.silent = true;
                    break;
                case "--library":
                    o.library = value(args, ++i, arg);
                    break;
                case "--surface-library":
                    o.surfaceLibrary = value(args, ++i, arg);
                    break;
                case "--help":
                    throw new UsageException("");
                default:
                    throw new UsageException("unknown option " + arg);
            }
        }
        return o;
    }

    private static String value(String[] args, int i, String option) throws UsageException {
        if (i >= args.length) {
            throw new UsageException(option + " needs a value");
        }
        return args[i];
    }

    private static int positive(String text, String option) throws UsageException {
        int value = nonNegative(text, option);
        if (value == 0) {
            throw new UsageException(option + " needs a positive number");
        }
        return value;
    }

    private static int nonNegative(String text, String option) throws UsageException {
        try {
            int value = Integer.parseInt(text);
            if (value < 0) {
                throw new NumberFormatException();
            }
            return value;
        } catch (NumberFormatException e) {
            throw new UsageException(option + ": not a number: " + text);
        }
    }
}
