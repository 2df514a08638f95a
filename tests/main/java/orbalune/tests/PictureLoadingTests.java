package orbalune.tests;

import java.awt.image.BufferedImage;
import java.nio.file.Files;
import java.nio.file.Path;
import javax.imageio.ImageIO;
import orbalune.testapp.TestHooks;
import orbalune.tests.harness.Check;
import orbalune.tests.harness.Test;

/**
 * Pictures loaded from PNG files the renderer's readFile serves, on the
 * running device: images by the device's file-name factory, textures
 * through the default resource manager, each with its "Loading" line.
 */
public class PictureLoadingTests extends NativeFixture {
    private void writePng(String name, boolean alpha) throws Exception {
        BufferedImage image = new BufferedImage(3, 2, alpha ? BufferedImage.TYPE_INT_ARGB : BufferedImage.TYPE_INT_RGB);
        for (int y = 0; y < 2; y++) {
            for (int x = 0; x < 3; x++) {
                image.setRGB(x, y, (alpha ? 0x80000000 : 0xFF000000) | (x * 80 << 16) | (y * 200 << 8) | 0x40);
            }
        }
        Path file = assets.resolve(name);
        Files.createDirectories(file.getParent());
        Check.isTrue(ImageIO.write(image, "png", file.toFile()), "PNG written");
    }

    @Test
    public void pngFilesLoadByTheirAlpha() throws Exception {
        writePng("data/alpha.png", true);
        writePng("data/opaque.png", false);
        startClean();
        String[][] cases = {
            // file, as a texture, what was loaded and the line printed
            {"data/alpha.png", "image",
             "A8B8G8R8 3x2 sprite-alpha\n"
             + "Loading image data/alpha.png: 3x2 A8B8G8R8 (as 4x2 A8B8G8R8) mips: 0\n"},
            {"data/opaque.png", "image",
             "B8G8R8 3x2 sprite\n"
             + "Loading image data/opaque.png: 3x2 B8G8R8 (as 4x2 B8G8R8) mips: 0\n"},
            {"data/alpha.png", "texture",
             "A8B8G8R8 3x2\n"
             + "Loading texture data/alpha.png: 3x2 A8B8G8R8 (as A8B8G8R8) mips: 0\n"},
            {"data/opaque.png", "texture",
             "B8G8R8 3x2\n"
             + "Loading texture data/opaque.png: 3x2 B8G8R8 (as B8G8R8) mips: 0\n"},
        };
        for (String[] c : cases) {
            Check.equal(c[2], TestHooks.loadPicture(c[0], c[1].equals("texture")), c[1] + " of " + c[0]);
        }
        // The resource manager keeps the texture: asking again loads nothing.
        Check.equal("B8G8R8 3x2\n", TestHooks.loadPicture("data/opaque.png", true), "cached texture");
        RuntimeException missing = Check.throwsA(RuntimeException.class,
                                                 () -> TestHooks.loadPicture("data/missing.png", false), "missing file");
        Check.isTrue(missing.getMessage().contains("data/missing.png"), "names the file: " + missing.getMessage());
    }
}
