package orbalune.tests.harness;

import java.util.Arrays;
import java.util.List;
import java.util.Objects;

/** Assertions: each failure throws AssertionError with what was expected and what came. */
public final class Check {
    private Check() {
    }

    public static void fail(String message) {
        throw new AssertionError(message);
    }

    public static void isTrue(boolean condition, String what) {
        if (!condition) {
            fail(what);
        }
    }

    public static void isFalse(boolean condition, String what) {
        if (condition) {
            fail(what);
        }
    }

    public static void equal(Object expected, Object actual, String what) {
        if (!Objects.equals(expected, actual)) {
            fail(what + ": expected <" + expected + "> but was <" + actual + ">");
        }
    }

    public static void equal(long expected, long actual, String what) {
        if (expected != actual) {
            fail(what + ": expected <" + expected + "> but was <" + actual + ">");
        }
    }

    public static void near(double expected, double actual, double tolerance, String what) {
        if (!(Math.abs(expected - actual) <= tolerance)) {
            fail(what + ": expected <" + expected + "> +- " + tolerance + " but was <" + actual + ">");
        }
    }

    public static void lines(List<String> expected, String[] actual, String what) {
        if (!expected.equals(Arrays.asList(actual))) {
            fail(what + ":\n  expected " + expected + "\n  but was  " + Arrays.asList(actual));
        }
    }

    public static void isNull(Object value, String what) {
        if (value != null) {
            fail(what + ": expected null but was <" + value + ">");
        }
    }

    public static void notNull(Object value, String what) {
        if (value == null) {
            fail(what + ": expected a value but was null");
        }
    }

    /** Runs body and expects it to throw an exception of the given class; returns it. */
    public static <T extends Throwable> T throwsA(Class<T> type, ThrowingRunnable body, String what) {
        try {
            body.run();
        } catch (Throwable t) {
            if (type.isInstance(t)) {
                return type.cast(t);
            }
            throw new AssertionError(what + ": expected " + type.getName() + " but got " + t, t);
        }
        throw new AssertionError(what + ": expected " + type.getName() + " but nothing was thrown");
    }

    /** A body that may throw anything. */
    public interface ThrowingRunnable {
        void run() throws Throwable;
    }
}
