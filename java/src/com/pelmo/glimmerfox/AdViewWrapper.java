package com.pelmo.glimmerfox;

import com.pelmo.vumi.App;
import com.pelmo.vumi.MyRenderer;
import orbalune.standin.CallLog;

/**
 * The banner ad view that the native ad bridge asks for. On the desktop no
 * ad network exists: each call is recorded in the CallLog, and the view's
 * reports (a request's outcome, the banner hidden) are made with the report
 * methods on the renderer thread, or queued for it with the post variants.
 */
public class AdViewWrapper {
    private static AdViewWrapper last;

    private final long handle;

    public AdViewWrapper(App app, long handle, String a, String b, String c, String d) {
        CallLog.record("AdViewWrapper.<init>", (app != null ? "app " : "null ") + a + "|" + b + "|" + c + "|" + d);
        this.handle = handle;
        synchronized (AdViewWrapper.class) {
            last = this;
        }
    }

    /** The wrapper made last, or null. */
    public static synchronized AdViewWrapper last() {
        return last;
    }

    public long getHandle() {
        return handle;
    }

    public void show() {
        CallLog.record("AdViewWrapper.show", "");
    }

    public void hide() {
        CallLog.record("AdViewWrapper.hide", "");
    }

    public void requestAd(String id) {
        CallLog.record("AdViewWrapper.requestAd", id);
    }

    // ---- the view's reports (renderer thread)

    public void reportRequest(boolean success) {
        requestAdCallback(handle, success);
    }

    public void reportHidden() {
        hidingFinishedCallback(handle);
    }

    /** A report with any handle (for callers that check handles). */
    public void reportRequestWithHandle(long anyHandle, boolean success) {
        requestAdCallback(anyHandle, success);
    }

    public void reportHiddenWithHandle(long anyHandle) {
        hidingFinishedCallback(anyHandle);
    }

    /** Queues reportRequest for the renderer thread (any thread may call it). */
    public void postReportRequest(MyRenderer renderer, boolean success) {
        renderer.post(() -> reportRequest(success));
    }

    public void postReportHidden(MyRenderer renderer) {
        renderer.post(this::reportHidden);
    }

    private native void requestAdCallback(long handle, boolean success);

    private native void hidingFinishedCallback(long handle);
}
