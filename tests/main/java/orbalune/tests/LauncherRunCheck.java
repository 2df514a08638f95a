package orbalune.tests;

import java.awt.image.BufferedImage;
import java.io.File;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.util.List;
import javax.imageio.ImageIO;

/**
 * Checks what a headless launcher run left: each PNG (name=WxH) has that
 * size and every pixel in the clear colour, and the test application's
 * event log holds the expected lines in this order (other lines between
 * them are allowed). Exits 1 on the first mismatch.
 *
 * It also checks the number of updates in the log (updates=N).
 *
 *   LauncherRunCheck COLOUR LOG EXPECTED-LINES-FILE [updates=N] PNG=WxH...
 */
public final class LauncherRunCheck {
    private LauncherRunCheck() {
    }

    public static void main(String[] args) throws Exception {
        int colour = (int) Long.parseLong(args[0], 16);
        List<String> log = Files.readAllLines(new File(args[1]).toPath(), StandardCharsets.UTF_8);
        List<String> expected = Files.readAllLines(new File(args[2]).toPath(), StandardCharsets.UTF_8);
        int at = 0;
        for (String line : expected) {
            if (line.isBlank() || line.startsWith("#")) {
                continue;
            }
            while (at < log.size() && !log.get(at).equals(line)) {
                at++;
            }
            if (at == log.size()) {
                fail("the event log lacks \"" + line + "\" (in order)");
            }
            at++;
        }
        int updates = 0;
        for (String line : log) {
            if (line.startsWith("update ")) {
                updates++;
            }
        }
        System.out.println("event log: " + log.size() + " events, " + updates + " updates");
        for (int i = 3; i < args.length; i++) {
            String[] spec = args[i].split("=");
            if (spec[0].equals("updates")) {
                if (updates != Integer.parseInt(spec[1])) {
                    fail("the event log holds " + updates + " updates, not " + spec[1]);
                }
                continue;
            }
            String[] size = spec[1].split("x");
            BufferedImage image = ImageIO.read(new File(spec[0]));
            if (image == null) {
                fail(spec[0] + " is not a PNG");
            }
            if (image.getWidth() != Integer.parseInt(size[0]) || image.getHeight() != Integer.parseInt(size[1])) {
                fail(spec[0] + " is " + image.getWidth() + "x" + image.getHeight() + ", not " + spec[1]);
            }
            for (int y = 0; y < image.getHeight(); y++) {
                for (int x = 0; x < image.getWidth(); x++) {
                    int pixel = image.getRGB(x, y);
                    if (pixel != colour) {
                        fail(String.format("%s: pixel (%d, %d) is %08x, not the clear colour %08x", spec[0], x, y,
                                           pixel, colour));
                    }
                }
            }
            System.out.println(spec[0] + ": " + spec[1] + ", every pixel " + String.format("%08x", colour));
        }
        System.out.println("1 passed, 0 failed");
    }

    private static void fail(String message) {
        System.out.println("FAIL " + message);
        System.out.println("0 passed, 1 failed");
        System.exit(1);
    }
}
