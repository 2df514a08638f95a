package com.pelmo.vumi;

import java.io.File;
import java.io.IOException;
import java.io.RandomAccessFile;
import javax.sound.sampled.AudioFormat;
import javax.sound.sampled.AudioSystem;
import javax.sound.sampled.LineUnavailableException;
import javax.sound.sampled.SourceDataLine;

/**
 * The audio track. Once started, its own thread pulls PCM from the native
 * mixer (nativeMixData with the native handle) one buffer at a time and
 * plays it through javax.sound when the machine has an output line; on a
 * machine without one (or when the property "orbalune.audio" is "wav") it
 * writes what it pulled to "audio-output.wav" in the application data
 * folder, paced at the sample rate. stopOutput() returns only after that
 * thread has ended, so no pull with the handle comes afterwards.
 */
public class AudioOutput {
    /** The property choosing the sink: "auto" (default), "device" or "wav". */
    public static final String SINK_PROPERTY = "orbalune.audio";

    /** The recording's name in the application data folder. */
    public static final String WAV_NAME = "audio-output.wav";

    /** Where the PCM comes from: fills bytes bytes of buffer. */
    public interface PcmSource {
        void mix(byte[] buffer, int bytes);
    }

    /** Where the pulled PCM goes. */
    interface PcmSink {
        void write(byte[] buffer, int bytes) throws IOException;

        void close() throws IOException;

        /** Whether the sink plays in real time itself (no pacing needed). */
        boolean paced();
    }

    private final long handle;
    private final int sampleRate;
    private final int channels;
    private final int bitsPerSample;
    private final int bufferBytes;
    private final PcmSource source;
    private final File wavFile;
    private Thread thread;
    private volatile boolean running;
    private volatile long bytesPulled;
    private volatile String lastError;

    /** The track the native side creates: PCM comes from nativeMixData(handle, ...). */
    public AudioOutput(long handle, int sampleRate, int channels, int bitsPerSample, int bufferBytes) {
        this(handle, sampleRate, channels, bitsPerSample, bufferBytes, null,
             new File(App.getInstance().getDataDir(), WAV_NAME));
    }

    /** A track over another source (tests), recording to wavFile when it cannot play. */
    AudioOutput(long handle, int sampleRate, int channels, int bitsPerSample, int bufferBytes,
                PcmSource source, File wavFile) {
        this.handle = handle;
        this.sampleRate = sampleRate;
        this.channels = channels;
        this.bitsPerSample = bitsPerSample;
        this.bufferBytes = Math.max(bufferBytes, channels * bitsPerSample / 8);
        this.source = source != null ? source : (buffer, bytes) -> nativeMixData(this.handle, buffer, bytes);
        this.wavFile = wavFile;
    }

    /** Starts the pulling thread; nothing when it runs already. */
    public synchronized void startOutput() {
        if (thread != null) {
            return;
        }
        running = true;
        thread = new Thread(this::pump, "orbalune-audio");
        thread.setDaemon(true);
        thread.start();
    }

    /** Stops the pulling thread and waits for it to end; nothing when stopped. */
    public synchronized void stopOutput() {
        Thread pumping = thread;
        if (pumping == null) {
            return;
        }
        running = false;
        boolean interrupted = false;
        while (true) {
            try {
                pumping.join();
                break;
            } catch (InterruptedException e) {
                interrupted = true;
            }
        }
        thread = null;
        if (interrupted) {
            Thread.currentThread().interrupt();
        }
    }

    /** Whether the pulling thread runs. */
    public synchronized boolean isStarted() {
        return thread != null;
    }

    /** Bytes pulled since construction. */
    public long getBytesPulled() {
        return bytesPulled;
    }

    /** The last failure of the pulling thread, or null. */
    public String getLastError() {
        return lastError;
    }

    public File getWavFile() {
        return wavFile;
    }

    private AudioFormat format() {
        return new AudioFormat(sampleRate, bitsPerSample, channels, bitsPerSample == 16, false);
    }

    private PcmSink openSink() throws IOException {
        String choice = System.getProperty(SINK_PROPERTY, "auto");
        if (!"wav".equals(choice)) {
            try {
                return new LineSink(format(), bufferBytes);
            } catch (LineUnavailableException | IllegalArgumentException | SecurityException e) {
                if ("device".equals(choice)) {
                    throw new IOException("no audio output line: " + e.getMessage(), e);
                }
            }
        }
        return new WavSink(wavFile, sampleRate, channels, bitsPerSample);
    }

    private void pump() {
        byte[] buffer = new byte[bufferBytes];
        final double bytesPerSecond = (double) sampleRate * channels * (bitsPerSample / 8);
        try {
            PcmSink sink = openSink();
            try {
                long start = System.nanoTime();
                long written = 0;
                while (running) {
                    // 8-bit PCM is unsigned: silence is 128.
                    java.util.Arrays.fill(buffer, bitsPerSample == 8 ? (byte) 0x80 : 0);
                    source.mix(buffer, bufferBytes);
                    bytesPulled += bufferBytes;
                    sink.write(buffer, bufferBytes);
                    written += bufferBytes;
                    if (!sink.paced()) {
                        long due = start + (long) (written / bytesPerSecond * 1e9);
                        long wait = due - System.nanoTime();
                        if (wait > 0) {
                            Thread.sleep(wait / 1000000, (int) (wait % 1000000));
                        }
                    }
                }
            } finally {
                sink.close();
            }
        } catch (IOException | RuntimeException | UnsatisfiedLinkError e) {
            lastError = e.toString();
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }

    private native void nativeMixData(long handle, byte[] buffer, int bytes);

    /** Plays through a javax.sound output line. */
    private static final class LineSink implements PcmSink {
        private final SourceDataLine line;

        LineSink(AudioFormat format, int bufferBytes) throws LineUnavailableException {
            line = AudioSystem.getSourceDataLine(format);
            line.open(format, Math.max(bufferBytes * 4, 4096));
            line.start();
        }

        @Override
        public void write(byte[] buffer, int bytes) {
            line.write(buffer, 0, bytes);
        }

        @Override
        public void close() {
            line.drain();
            line.close();
        }

        @Override
        public boolean paced() {
            return true;
        }
    }

    /** Records into a RIFF/WAVE file; the sizes in the header are written at close. */
    static final class WavSink implements PcmSink {
        private static final int HEADER_BYTES = 44;
        private final RandomAccessFile file;
        private long dataBytes;

        WavSink(File target, int sampleRate, int channels, int bitsPerSample) throws IOException {
            File parent = target.getAbsoluteFile().getParentFile();
            if (parent != null) {
                parent.mkdirs();
            }
            file = new RandomAccessFile(target, "rw");
            file.setLength(0);
            int blockAlign = channels * bitsPerSample / 8;
            byte[] header = new byte[HEADER_BYTES];
            put(header, 0, "RIFF");
            putInt(header, 4, 36);
            put(header, 8, "WAVE");
            put(header, 12, "fmt ");
            putInt(header, 16, 16);
            putShort(header, 20, 1);
            putShort(header, 22, channels);
            putInt(header, 24, sampleRate);
            putInt(header, 28, sampleRate * blockAlign);
            putShort(header, 32, blockAlign);
            putShort(header, 34, bitsPerSample);
            put(header, 36, "data");
            putInt(header, 40, 0);
            file.write(header);
        }

        @Override
        public void write(byte[] buffer, int bytes) throws IOException {
            file.write(buffer, 0, bytes);
            dataBytes += bytes;
        }

        @Override
        public void close() throws IOException {
            try {
                int data = (int) Math.min(dataBytes, 0x7FFFFFFFL - 36);
                byte[] size = new byte[4];
                putInt(size, 0, 36 + data);
                file.seek(4);
                file.write(size);
                putInt(size, 0, data);
                file.seek(40);
                file.write(size);
            } finally {
                file.close();
            }
        }

        @Override
        public boolean paced() {
            return false;
        }

        private static void put(byte[] to, int at, String tag) {
            for (int i = 0; i < 4; i++) {
                to[at + i] = (byte) tag.charAt(i);
            }
        }

        private static void putInt(byte[] to, int at, int value) {
            for (int i = 0; i < 4; i++) {
                to[at + i] = (byte) (value >>> (8 * i));
            }
        }

        private static void putShort(byte[] to, int at, int value) {
            to[at] = (byte) value;
            to[at + 1] = (byte) (value >>> 8);
        }
    }
}
