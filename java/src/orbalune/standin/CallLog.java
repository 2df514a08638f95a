package orbalune.standin;

import java.util.ArrayList;
import java.util.List;

/**
 * What the stand-ins of the ad and analytics services were asked, one line
 * a call ("Class.method arguments"), in order, and the one method a test
 * makes throw. Any thread may read it; the calls come on the renderer
 * thread.
 */
public final class CallLog {
    private static final List<String> CALLS = new ArrayList<>();
    private static String throwIn = "";

    private CallLog() {
    }

    /**
     * Records a call of method ("Class.method"). When method is the one set
     * with setThrowIn, the call throws an IllegalStateException after it is
     * recorded.
     */
    public static void record(String method, String arguments) {
        boolean fail;
        synchronized (CALLS) {
            CALLS.add(arguments.isEmpty() ? method : method + " " + arguments);
            fail = throwIn.equals(method);
        }
        if (fail) {
            throw new IllegalStateException(method + " fails on request");
        }
    }

    /** Makes method ("Class.method") throw from now on; "" for none. */
    public static void setThrowIn(String method) {
        synchronized (CALLS) {
            throwIn = method != null ? method : "";
        }
    }

    /** The calls recorded since the last take, one a line, and empties the log. */
    public static String take() {
        synchronized (CALLS) {
            StringBuilder text = new StringBuilder();
            for (String call : CALLS) {
                text.append(call).append('\n');
            }
            CALLS.clear();
            return text.toString();
        }
    }
}
