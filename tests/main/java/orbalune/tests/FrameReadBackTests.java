package orbalune.tests;

import java.awt.image.BufferedImage;
import java.io.File;
import java.nio.file.Files;
import java.nio.file.Path;
import javax.imageio.ImageIO;
import orbalune.launcher.FrameWriter;
import orbalune.launcher.GlSurface;
import orbalune.testapp.TestHooks;
import orbalune.tests.harness.Check;
import orbalune.tests.harness.Test;

/**
 * The launcher's pixel read-back and PNG frames keep the picture's top at the
 * top, and a frame shows its colours as a screen does, whatever the
 * framebuffer's alpha.
 */
public class FrameReadBackTests {
    @Test
    public void framesAreWrittenTopRowFirst() throws Exception {
        final int w = 20;
        final int h = 10;
        final int colour = 0xFF10E070;
        Path dir = Files.createTempDirectory("orbalune-frames");
        try (GlSurface surface = new GlSurface(w, h, true)) {
            TestHooks.paintTopLeft(w, h, colour);
            int[] pixels = surface.readPixels();
            File file = new FrameWriter(dir.toFile()).write(7, w, h, pixels);
            Check.equal("frame-000007.png", file.getName(), "file name");
            BufferedImage image = ImageIO.read(file);
            Check.equal(w, image.getWidth(), "width");
            Check.equal(h, image.getHeight(), "height");
            int[][] probes = {
                // x, y, expected
                {0, 0, colour}, {w / 2 - 1, h / 2 - 1, colour},
                {w / 2, 0, 0xFF000000}, {0, h / 2, 0xFF000000}, {w - 1, h - 1, 0xFF000000},
            };
            for (int[] p : probes) {
                Check.equal(String.format("%08x", p[2]), String.format("%08x", image.getRGB(p[0], p[1])),
                            "pixel (" + p[0] + ", " + p[1] + ")");
            }
            surface.resize(8, 6);
            Check.equal(48, surface.readPixels().length, "pixels after a resize");
        } finally {
            NativeFixture.deleteTree(dir);
        }
    }

    @Test
    public void framesAreOpaqueWhateverTheirAlpha() throws Exception {
        // framebuffer pixel 0xAARRGGBB -> the colour a screen shows
        int[][] table = {
            {0x0096C8EB, 0xFF96C8EB}, // a clear colour of alpha 0
            {0x80203070, 0xFF203070}, // half alpha
            {0xFF407030, 0xFF407030}, // opaque stays
            {0x00000000, 0xFF000000}, // nothing drawn
            {0x01FFFFFF, 0xFFFFFFFF},
        };
        final int w = table.length;
        int[] pixels = new int[w];
        for (int i = 0; i < w; i++) {
            pixels[i] = table[i][0];
        }
        Path dir = Files.createTempDirectory("orbalune-frames");
        try {
            File file = new FrameWriter(dir.toFile()).write(3, w, 1, pixels);
            BufferedImage image = ImageIO.read(file);
            Check.isFalse(image.getColorModel().hasAlpha(), "the PNG has no alpha channel");
            for (int i = 0; i < w; i++) {
                Check.equal(String.format("%08x", table[i][1]), String.format("%08x", image.getRGB(i, 0)),
                            String.format("pixel %08x", table[i][0]));
            }
        } finally {
            NativeFixture.deleteTree(dir);
        }
    }
}
