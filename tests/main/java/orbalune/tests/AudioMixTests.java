package orbalune.tests;

import com.pelmo.vumi.App;
import com.pelmo.vumi.AudioOutput;
import com.pelmo.vumi.MyRenderer;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.file.Files;
import java.nio.file.Path;
import orbalune.testapp.AudioHooks;
import orbalune.testapp.PfHooks;
import orbalune.tests.harness.Check;
import orbalune.tests.harness.Fixture;
import orbalune.tests.harness.Test;

/**
 * The native mixer behind the real Java track: the track's thread pulls
 * through nativeMixData and, without an audio device, records what it
 * pulled to "audio-output.wav"; the recording must hold the mixer's PCM.
 */
public class AudioMixTests implements Fixture {
    private Path temp;
    private MyRenderer renderer;

    @Override
    public void setUp() throws Exception {
        temp = Files.createTempDirectory("orbalune-audio-mix");
        App.create(temp.toFile());
        System.setProperty(AudioOutput.SINK_PROPERTY, "wav");
        renderer = new MyRenderer(temp);
        PfHooks.enter(renderer);
    }

    @Override
    public void tearDown() throws Exception {
        AudioHooks.destroyOutput();
        PfHooks.leave();
        System.clearProperty(AudioOutput.SINK_PROPERTY);
        NativeFixture.deleteTree(temp);
    }

    private static void waitUntilEnded(int id) throws InterruptedException {
        long deadline = System.nanoTime() + 20_000_000_000L;
        while (AudioHooks.isPlaying(id) && System.nanoTime() < deadline) {
            Thread.sleep(5);
        }
        Check.isFalse(AudioHooks.isPlaying(id), "the play ended");
    }

    /** The PCM bytes of the recording, after checking its header. */
    private static byte[] recorded(AudioOutput track, int rate, int channels, int bits) throws Exception {
        byte[] file = Files.readAllBytes(track.getWavFile().toPath());
        ByteBuffer header = ByteBuffer.wrap(file).order(ByteOrder.LITTLE_ENDIAN);
        Check.equal(channels, header.getShort(22), "channels");
        Check.equal(rate, header.getInt(24), "rate");
        Check.equal(bits, header.getShort(34), "bits");
        Check.equal(file.length - 44, header.getInt(40), "data size");
        byte[] pcm = new byte[file.length - 44];
        System.arraycopy(file, 44, pcm, 0, pcm.length);
        return pcm;
    }

    /** Stops the output, checks that no pull comes afterwards, then destroys it at once. */
    private static void stopAndDestroy(AudioOutput track) throws InterruptedException {
        AudioHooks.stop();
        Check.isFalse(AudioHooks.isStarted(), "stopped");
        Check.isFalse(track.isStarted(), "the Java track stopped");
        int pulls = AudioHooks.pullCount();
        Thread.sleep(150);
        Check.equal(pulls, AudioHooks.pullCount(), "no pull after stopOutput returned");
        AudioHooks.destroyOutput();
        Check.isNull(track.getLastError(), "the track's thread failed");
    }

    @Test
    public void sixteenBitMonoPullsFollowTheFixedPointFormula() throws Exception {
        AudioOutput track = AudioHooks.createOutput(22050, 1, 16);
        Check.notNull(track, "Java track");
        int samples = 3000;
        byte[] pcm = new byte[2 * samples];
        for (int i = 0; i < samples; i++) {
            int s = (int) Math.round(32000 * Math.sin(i * 0.05 + 0.3)) - (i % 7);
            pcm[2 * i] = (byte) s;
            pcm[2 * i + 1] = (byte) (s >> 8);
        }
        Check.equal(-1, AudioHooks.playPcm(pcm, 1, 16, 22050, 1f, false, 0), "no play before the start");
        AudioHooks.setVolumes(0.5f, 0.6f, 2);
        AudioHooks.start();
        int id = AudioHooks.playPcm(pcm, 1, 16, 22050, 1f, false, 2);
        Check.equal(0, id, "the refused play took no id");
        waitUntilEnded(id);
        int pulls = AudioHooks.pullCount();
        stopAndDestroy(track);

        byte[] out = recorded(track, 22050, 1, 16);
        Check.equal((long) pulls * 16384, out.length, "every pull of 16384 bytes was recorded");
        Check.equal((long) out.length, track.getBytesPulled(), "bytes pulled");
        // The play may start in any pull: find its first sample.
        int gain = (int) (1f * 0.6f * 0.5f * 4096);
        int start = 0;
        while (start < out.length / 2 && sample(out, start) == 0) {
            start++;
        }
        Check.isTrue(start < out.length / 2, "the clip sounds");
        for (int i = 0; i < out.length / 2; i++) {
            int expected = 0;
            int k = i - start;
            if (k >= 0 && k < samples) {
                expected = (gain * sample(pcm, k)) >> 12;
            }
            if (sample(out, i) != expected) {
                Check.fail("sample " + i + ": " + sample(out, i) + ", expected " + expected);
            }
        }
    }

    @Test
    public void eightBitStereoPullsFollowTheFixedPointFormula() throws Exception {
        AudioOutput track = AudioHooks.createOutput(8000, 2, 8);
        byte[] pcm = new byte[2000];
        for (int i = 0; i < pcm.length; i++) {
            pcm[i] = (byte) (1 + (i * 37) % 255);
        }
        AudioHooks.start();
        int id = AudioHooks.playPcm(pcm, 2, 8, 8000, 0.5f, false, 0);
        waitUntilEnded(id);
        stopAndDestroy(track);

        byte[] out = recorded(track, 8000, 2, 8);
        Check.equal(0, out.length % 4096, "whole pulls of 4096 bytes");
        int start = 0;
        while (start < out.length && out[start] == (byte) 128) {
            start++;
        }
        for (int i = 0; i < out.length; i++) {
            int expected = 128;
            int k = i - start;
            if (k >= 0 && k < pcm.length) {
                expected = ((128 * ((pcm[k] & 0xff) - 128)) >> 8) + 128;
            }
            if ((out[i] & 0xff) != expected) {
                Check.fail("byte " + i + ": " + (out[i] & 0xff) + ", expected " + expected);
            }
        }
    }

    @Test
    public void aRunningOutputStopsAndIsDestroyedAtOnce() throws Exception {
        for (int round = 0; round < 3; round++) {
            AudioOutput track = AudioHooks.createOutput(44100, 2, 16);
            AudioHooks.start();
            byte[] pcm = new byte[4000];
            AudioHooks.playPcm(pcm, 2, 16, 44100, 1f, true, round);
            Thread.sleep(30);
            AudioHooks.stop();
            AudioHooks.destroyOutput();
            Check.isFalse(track.isStarted(), "round " + round + ": the Java track stopped");
            Check.isNull(track.getLastError(), "round " + round + ": the track's thread failed");
        }
        Thread.sleep(100);
    }

    @Test
    public void aPullIsClampedToItsArrayAndIgnoresWhatItCannotUse() throws Exception {
        AudioOutput track = AudioHooks.createOutput(22050, 1, 16);
        AudioHooks.start();
        byte[] pcm = {0x10, 0x20, 0x30, 0x40};
        AudioHooks.playPcm(pcm, 1, 16, 22050, 1f, true, 0);
        AudioHooks.stop();
        // Stopped, no thread pulls: this thread stands in for the track's.
        java.lang.reflect.Field handleField = AudioOutput.class.getDeclaredField("handle");
        handleField.setAccessible(true);
        long handle = handleField.getLong(track);
        java.lang.reflect.Method pull =
            AudioOutput.class.getDeclaredMethod("nativeMixData", long.class, byte[].class, int.class);
        pull.setAccessible(true);

        byte[] small = new byte[6];
        pull.invoke(track, handle, small, 1000);
        Check.equal("[16, 32, 48, 64, 16, 32]", java.util.Arrays.toString(small), "a count above the length fills the array");
        byte[] untouched = {1, 2, 3, 4};
        pull.invoke(track, handle, untouched, -7);
        Check.equal("[1, 2, 3, 4]", java.util.Arrays.toString(untouched), "a negative count mixes nothing");
        pull.invoke(track, handle, null, 100);
        pull.invoke(track, 0L, untouched, 4);
        Check.equal("[1, 2, 3, 4]", java.util.Arrays.toString(untouched), "handle 0 is no output");
        int before = AudioHooks.pullCount();
        pull.invoke(track, handle, new byte[0], 0);
        Check.equal(before + 1, AudioHooks.pullCount(), "an empty pull is served");
    }

    private static int sample(byte[] pcm, int index) {
        return (short) ((pcm[2 * index] & 0xff) | (pcm[2 * index + 1] << 8));
    }
}
