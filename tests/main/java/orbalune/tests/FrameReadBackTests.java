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

/** The launcher's pixel read-back and PNG frames keep the picture's top at the top. */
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
}
