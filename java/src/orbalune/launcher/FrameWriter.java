package orbalune.launcher;

import java.awt.image.BufferedImage;
import java.io.File;
import java.io.IOException;
import javax.imageio.ImageIO;

/** Writes read-back frames as opaque RGB PNG files, as a screen shows them. */
public final class FrameWriter {
    private final File folder;

    public FrameWriter(File folder) {
        this.folder = folder;
    }

    /** The file of a frame: frame-NNNNNN.png in the folder. */
    public File fileOf(int frame) {
        return new File(folder, String.format("frame-%06d.png", frame));
    }

    /** Writes 0xAARRGGBB pixels (top row first) of a width x height frame as opaque RGB; returns the file. */
    public File write(int frame, int width, int height, int[] pixels) throws IOException {
        if (!folder.isDirectory() && !folder.mkdirs()) {
            throw new IOException("cannot create " + folder);
        }
        // A screen shows the framebuffer's colours and ignores its alpha: so do the frames.
        BufferedImage image = new BufferedImage(width, height, BufferedImage.TYPE_INT_RGB);
        image.setRGB(0, 0, width, height, pixels, 0, width);
        File file = fileOf(frame);
        if (!ImageIO.write(image, "png", file)) {
            throw new IOException("no PNG writer");
        }
        return file;
    }
}
