package orbalune.tests;

import java.io.File;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.file.Files;

/**
 * Checks the audio of a headless launcher run: the recording the Java track
 * made without an audio device holds the source WAV's 16-bit mono samples
 * at the mixer's gain, truncate(volume x 4096), each sample s becoming
 * (gain x s) >> 12, from its first sample on, and silence after them.
 * Exits 1 on a mismatch.
 *
 *   AudioRunCheck SOURCE.wav RECORDING.wav VOLUME
 */
public final class AudioRunCheck {
    private AudioRunCheck() {
    }

    /** The little-endian bytes of the "data" chunk of a 16-bit mono WAV file at 22050 Hz. */
    static ByteBuffer pcm(File file) throws Exception {
        ByteBuffer b = ByteBuffer.wrap(Files.readAllBytes(file.toPath())).order(ByteOrder.LITTLE_ENDIAN);
        int at = 12;
        int channels = -1;
        int rate = -1;
        int bits = -1;
        while (at + 8 <= b.limit()) {
            String id = new String(b.array(), at, 4, "US-ASCII");
            int size = b.getInt(at + 4);
            if (id.equals("fmt ")) {
                channels = b.getShort(at + 10);
                rate = b.getInt(at + 12);
                bits = b.getShort(at + 22);
            } else if (id.equals("data")) {
                if (channels != 1 || rate != 22050 || bits != 16) {
                    fail(file + ": " + channels + " channels, " + rate + " Hz, " + bits + " bits, not 22050 Hz 16-bit mono");
                }
                int end = Math.min(b.limit(), at + 8 + size);
                ByteBuffer data = ByteBuffer.wrap(b.array(), at + 8, end - at - 8).slice().order(ByteOrder.LITTLE_ENDIAN);
                return data;
            }
            at += 8 + size;
        }
        fail(file + " has no data chunk");
        return null;
    }

    public static void main(String[] args) throws Exception {
        ByteBuffer source = pcm(new File(args[0]));
        ByteBuffer recording = pcm(new File(args[1]));
        float volume = Float.parseFloat(args[2]);
        int gain = (int) (volume * 1f * 1f * 4096);
        int samples = source.limit() / 2;
        int recorded = recording.limit() / 2;
        if (recorded < samples) {
            fail("the recording holds " + recorded + " samples, the sound " + samples);
        }
        int loud = 0;
        for (int i = 0; i < recorded; i++) {
            int expected = i < samples ? (gain * source.getShort(2 * i)) >> 12 : 0;
            int got = recording.getShort(2 * i);
            if (got != expected) {
                fail("sample " + i + " is " + got + ", expected " + expected);
            }
            if (expected != 0) {
                loud++;
            }
        }
        if (loud == 0) {
            fail("the sound is silent");
        }
        System.out.println("audio: " + samples + " samples at gain " + gain + " and " + (recorded - samples)
                           + " of silence, as mixed");
    }

    private static void fail(String message) {
        System.err.println("audio check: " + message);
        System.exit(1);
    }
}
