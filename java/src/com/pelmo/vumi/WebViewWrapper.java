package com.pelmo.vumi;

/**
 * The web view that the native side asks for. On the desktop there is no
 * browser view: this keeps what it is told (position, size, address,
 * visibility) and answers scripts with the empty text. After destroy()
 * no callback with its handle comes.
 */
public class WebViewWrapper {
    private final int x;
    private final int y;
    private final int width;
    private final int height;
    private long handle;
    private String url = "";
    private boolean visible;
    private int reloads;

    public WebViewWrapper(int x, int y, int width, int height, long handle) {
        this.x = x;
        this.y = y;
        this.width = width;
        this.height = height;
        this.handle = handle;
    }

    public synchronized void destroy() {
        handle = 0;
        visible = false;
    }

    public synchronized void reload() {
        reloads++;
    }

    public synchronized void show() {
        visible = true;
    }

    public synchronized void hide() {
        visible = false;
    }

    public synchronized void loadUrl(String url) {
        this.url = url != null ? url : "";
    }

    /** The page's result; there is no page here, so always the empty text. */
    public String executeJavaScript(String script) {
        return "";
    }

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
