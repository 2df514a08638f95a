package com.pelmo.vumi;

/**
 * The answer of an alert dialog, delivered on the renderer thread: reports
 * the pressed button (0 to 2, in caption order) with both native handles
 * and the layout the alert was shown with.
 */
public class ShowAlertResultRunnable implements Runnable {
    private final long alertBox;
    private final long listener;
    private final int layout;
    private final int button;

    public ShowAlertResultRunnable(long alertBox, long listener, int layout, int button) {
        this.alertBox = alertBox;
        this.listener = listener;
        this.layout = layout;
        this.button = button;
    }

    public long getAlertBox() {
        return alertBox;
    }

    public long getListener() {
        return listener;
    }

    public int getLayout() {
        return layout;
    }

    public int getButton() {
        return button;
    }

    @Override
    public void run() {
        try {
            showAlertResultCallback(alertBox, listener, layout, button);
        } catch (UnsatisfiedLinkError e) {
            // A library without the alert service: the answer has nowhere to go.
            System.err.println("alert answer dropped: " + e.getMessage());
        }
    }

    private static native void showAlertResultCallback(long alertBox, long listener, int layout, int button);
}
