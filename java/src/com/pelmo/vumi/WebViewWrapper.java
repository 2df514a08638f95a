package com.pelmo.vumi;

import java.util.ArrayList;
import java.util.List;

/**
 * The web view that the native side asks for. On the desktop there is no
 * browser view: this keeps what it is told (position, size, address,
 * visibility) and answers scripts with a settable text ("" at first).
 * After destroy() no callback with its handle comes.
 *
 * The page's reports (a clicked link, a finished load, a call from the
 * page's script) are injected with clickLink, pageLoaded and callScript on
 * the renderer thread, or queued for it with the post variants. A clicked
 * link is handled as the native answer says: 0 nothing, 1 loaded in the
 * view, 2 handed to the external browser (recorded).
 */
public class WebViewWrapper {
    private static final List<WebViewWrapper> LIVE = new ArrayList<>();
    private static volatile String throwIn = "";

    private final int x;
    private final int y;
    private final int width;
    private final int height;
    private long handle;
    private String url = "";
    private boolean visible;
    private int reloads;
    private String scriptResult = "";
    private final List<String> scripts = new ArrayList<>();
    private final List<String> externalUrls = new ArrayList<>();
    private final List<Integer> linkResults = new ArrayList<>();

    public WebViewWrapper(int x, int y, int width, int height, long handle) {
        failIfAsked("<init>");
        this.x = x;
        this.y = y;
        this.width = width;
        this.height = height;
        this.handle = handle;
        register(this);
    }

    private static void register(WebViewWrapper view) {
        synchronized (LIVE) {
            LIVE.add(view);
        }
    }

    /** The wrappers made and not yet destroyed, oldest first. */
    public static List<WebViewWrapper> live() {
        synchronized (LIVE) {
            return new ArrayList<>(LIVE);
        }
    }

    /**
     * Makes the named method ("<init>", destroy, reload, show, hide, loadUrl,
     * executeJavaScript) throw an IllegalStateException from now on; "" for none.
     */
    public static void setThrowIn(String method) {
        throwIn = method != null ? method : "";
    }

    private static void failIfAsked(String method) {
        if (throwIn.equals(method)) {
            throw new IllegalStateException(method + " fails on request");
        }
    }

    public void destroy() {
        synchronized (this) {
            handle = 0;
            visible = false;
        }
        synchronized (LIVE) {
            LIVE.remove(this);
        }
        failIfAsked("destroy");
    }

    public synchronized void reload() {
        failIfAsked("reload");
        reloads++;
    }

    public synchronized void show() {
        failIfAsked("show");
        visible = true;
    }

    public synchronized void hide() {
        failIfAsked("hide");
        visible = false;
    }

    public synchronized void loadUrl(String url) {
        failIfAsked("loadUrl");
        this.url = url != null ? url : "";
    }

    /** The page's result: the text set with setScriptResult, never null. */
    public synchronized String executeJavaScript(String script) {
        failIfAsked("executeJavaScript");
        scripts.add(script);
        return scriptResult;
    }

    public synchronized void setScriptResult(String result) {
        scriptResult = result != null ? result : "";
    }

    // ---- the page's reports (renderer thread)

    /**
     * A clicked link: the native answer (-1 when the view is destroyed),
     * acted on as the class comment says.
     */
    public int clickLink(String link) {
        long current = getHandle();
        if (current == 0) {
            return -1;
        }
        int answer = linkClickedCallback(current, link);
        synchronized (this) {
            linkResults.add(answer);
            if (answer == 1) {
                url = link;
            } else if (answer == 2) {
                externalUrls.add(link);
            }
        }
        return answer;
    }

    /** A link click reported with any handle (for callers that check handles). */
    public int clickLinkWithHandle(long anyHandle, String link) {
        return linkClickedCallback(anyHandle, link);
    }

    public void pageLoaded(boolean success, String address) {
        long current = getHandle();
        if (current != 0) {
            urlLoadedCallback(current, success, address);
        }
    }

    public void pageLoadedWithHandle(long anyHandle, boolean success, String address) {
        urlLoadedCallback(anyHandle, success, address);
    }

    public void callScript(String text) {
        long current = getHandle();
        if (current != 0) {
            callLuaFunction(current, text);
        }
    }

    public void callScriptWithHandle(long anyHandle, String text) {
        callLuaFunction(anyHandle, text);
    }

    /** Queues clickLink for the renderer thread (any thread may call it). */
    public void postClickLink(MyRenderer renderer, String link) {
        renderer.post(() -> clickLink(link));
    }

    public void postPageLoaded(MyRenderer renderer, boolean success, String address) {
        renderer.post(() -> pageLoaded(success, address));
    }

    public void postCallScript(MyRenderer renderer, String text) {
        renderer.post(() -> callScript(text));
    }

    // ---- records

    public synchronized long getHandle() {
        return handle;
    }

    public synchronized String getUrl() {
        return url;
    }

    public synchronized boolean isVisible() {
        return visible;
    }

    public synchronized int getReloads() {
        return reloads;
    }

    public synchronized List<String> getScripts() {
        return new ArrayList<>(scripts);
    }

    /** Links handed to the external browser. */
    public synchronized List<String> getExternalUrls() {
        return new ArrayList<>(externalUrls);
    }

    /** The native answers of clickLink, in order. */
    public synchronized List<Integer> getLinkResults() {
        return new ArrayList<>(linkResults);
    }

    public int getX() {
        return x;
    }

    public int getY() {
        return y;
    }

    public int getWidth() {
        return width;
    }

    public int getHeight() {
        return height;
    }

    // Reports of the page to the native web view (renderer thread only).
    private native int linkClickedCallback(long handle, String url);

    private native void urlLoadedCallback(long handle, boolean success, String url);

    private native void callLuaFunction(long handle, String text);
}
