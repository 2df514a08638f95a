package com.pelmo.glimmerfox;

import com.pelmo.vumi.App;
import com.pelmo.vumi.MyRenderer;
import orbalune.standin.CallLog;

/**
 * The full-screen ad and video holder that the native ad bridge asks for.
 * Each call is recorded in the CallLog; its reports (the item closed, as an
 * ad or as a video; a video ready or not) are made with the report methods
 * on the renderer thread, or queued for it with the post variants.
 */
public class InterstitialAdWrapper {
    private static InterstitialAdWrapper last;

    private final long handle;

    public InterstitialAdWrapper(App app, long handle) {
        CallLog.record("InterstitialAdWrapper.<init>", app != null ? "app" : "null");
        this.handle = handle;
        synchronized (InterstitialAdWrapper.class) {
            last = this;
        }
    }

    /** The wrapper made last, or null. */
    public static synchronized InterstitialAdWrapper last() {
        return last;
    }

    public long getHandle() {
        return handle;
    }

    public void requestVideoAd(String id) {
        CallLog.record("InterstitialAdWrapper.requestVideoAd", id);
    }

    public void showVideoAd() {
        CallLog.record("InterstitialAdWrapper.showVideoAd", "");
    }

    public void requestAndShowVideo(String id) {
        CallLog.record("InterstitialAdWrapper.requestAndShowVideo", id);
    }

    // ---- the holder's reports (renderer thread)

    public void reportClosed(boolean wasAd) {
        fullScreenAdDisappeared(handle, wasAd);
    }

    public void reportVideoReady(boolean ready) {
        setVideoReady(handle, ready);
    }

    public void reportClosedWithHandle(long anyHandle, boolean wasAd) {
        fullScreenAdDisappeared(anyHandle, wasAd);
    }

    public void reportVideoReadyWithHandle(long anyHandle, boolean ready) {
        setVideoReady(anyHandle, ready);
    }

    /** Queues reportClosed for the renderer thread (any thread may call it). */
    public void postReportClosed(MyRenderer renderer, boolean wasAd) {
        renderer.post(() -> reportClosed(wasAd));
    }

    public void postReportVideoReady(MyRenderer renderer, boolean ready) {
        renderer.post(() -> reportVideoReady(ready));
    }

    private native void fullScreenAdDisappeared(long handle, boolean wasAd);

    private native void setVideoReady(long handle, boolean ready);
}
