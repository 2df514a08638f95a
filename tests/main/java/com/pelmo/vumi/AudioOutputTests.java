package com.pelmo.vumi;

import java.io.File;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.concurrent.atomic.AtomicBoolean;
import java.util.concurrent.atomic.AtomicInteger;
import orbalune.tests.harness.Check;
import orbalune.tests.harness.Fixture;
import orbalune.tests.harness.Test;

/** The audio track over a scripted PCM source, recording to a WAV file. */
public class AudioOutputTests implements Fixture {
    private Path temp;

    @Override
    public void setUp() throws Exception {
        temp = Files.createTempDirectory("orbalune-audio");
        System.setProperty(AudioOutput.SINK_PROPERTY, "wav");
    }

    @Override
    public void tearDown() throws Exception {
        System.clearProperty(AudioOutput.SINK_PROPERTY);
        for (File f : temp.toFile().listFiles()) {
            Files.delete(f.toPath());
        }
        Files.delete(temp);
    }

    /** Fills each buffer with a running byte count; notes pulls that come after stopOutput returned. */
    private static final class CountingSource implements AudioOutput.PcmSource {
        final AtomicInteger pulls = new AtomicInteger();
        final AtomicBoolean stopped = new AtomicBoolean();
        final AtomicBoolean pulledAfterStop = new AtomicBoolean();
        volatile Thread thread;
        int next;

        @Override
        public void mix(byte[] buffer, int bytes) {
            if (stopped.get()) {
                pulledAfterStop.set(true);
            }
            thread = Thread.currentThread();
            for (int i = 0; i < bytes; i++) {
                buffer[i] = (byte) next++;
            }
            pulls.incrementAndGet();
        }
    }

    @Test
    public void pullsOnItsOwnThreadUntilStoppedAndRecordsAWaveFile() throws Exception {
        CountingSource source = new CountingSource();
        File wav = temp.resolve("out.wav").toFile();
        AudioOutput output = new AudioOutput(7L, 22050, 2, 16, 882, source, wav);
        output.startOutput();
        output.startOutput(); // a second start changes nothing
        long deadline = System.nanoTime() + 10_000_000_000L;
        while (source.pulls.get() < 5 && System.nanoTime() < deadline) {
            Thread.sleep(5);
        }
        output.stopOutput();
        source.stopped.set(true);
        int pulls = source.pulls.get();
        Check.isTrue(pulls >= 5, "pulled " + pulls + " buffers");
        Check.isFalse(output.isStarted(), "stopped");
        Check.isTrue(source.thread != Thread.currentThread(), "pulls come from the track's own thread");
        Check.isFalse(source.thread.isAlive(), "the pulling thread has ended when stopOutput returns");
        Thread.sleep(50);
        Check.isFalse(source.pulledAfterStop.get(), "no pull after stopOutput returned");
        output.stopOutput(); // stopping twice is fine
        Check.isNull(output.getLastError(), "no failure");

        byte[] file = Files.readAllBytes(wav.toPath());
        ByteBuffer header = ByteBuffer.wrap(file).order(ByteOrder.LITTLE_ENDIAN);
        int data = pulls * 882;
        Check.equal(44 + data, file.length, "file size");
        Check.equal("RIFF", new String(file, 0, 4, "US-ASCII"), "RIFF tag");
        Check.equal(36 + data, header.getInt(4), "RIFF size");
        Check.equal("WAVEfmt ", new String(file, 8, 8, "US-ASCII"), "WAVE and fmt tags");
        Check.equal(1, header.getShort(20), "PCM");
        Check.equal(2, header.getShort(22), "channels");
        Check.equal(22050, header.getInt(24), "sample rate");
        Check.equal(22050 * 4, header.getInt(28), "byte rate");
        Check.equal(4, header.getShort(32), "block align");
        Check.equal(16, header.getShort(34), "bits");
        Check.equal("data", new String(file, 36, 4, "US-ASCII"), "data tag");
        Check.equal(data, header.getInt(40), "data size");
        for (int i = 0; i < data; i++) {
            if (file[44 + i] != (byte) i) {
                Check.fail("sample byte " + i + " is not what the source gave");
            }
        }
    }
}
