package com.flurry.android;

import android.content.Context;
import java.util.Map;
import java.util.TreeMap;
import orbalune.standin.CallLog;

/**
 * The desktop stand-in of the analytics agent: sessions and events are
 * recorded in the CallLog and sent nowhere. The application key is recorded
 * only by its length, so no log line ever holds it.
 */
public final class FlurryAgent {
    private static String sessionKey;

    private FlurryAgent() {
    }

    /** True when the last session was opened with this key (tests compare; nothing shows it). */
    public static synchronized boolean sessionKeyIs(String expected) {
        return sessionKey != null && sessionKey.equals(expected);
    }

    public static void onStartSession(Context context, String key) {
        synchronized (FlurryAgent.class) {
            sessionKey = key;
        }
        CallLog.record("FlurryAgent.onStartSession",
                (context != null ? "context" : "null") + " key of " + (key != null ? key.length() : -1));
    }

    public static void onEndSession(Context context) {
        CallLog.record("FlurryAgent.onEndSession", context != null ? "context" : "null");
    }

    public static void onEvent(String event, Map<String, String> parameters) {
        // Sorted, so that the record does not depend on the map's order.
        CallLog.record("FlurryAgent.onEvent", event + " " + new TreeMap<>(parameters));
    }
}
