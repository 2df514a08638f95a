package orbalune.testsupport;

import java.io.File;
import java.io.IOException;
import java.nio.file.Files;

/**
 * Stands in for the renderer's Java object in native tests: answers
 * readFile from a folder chosen by the test, null for a missing file.
 */
public class TestActivity {
    private final File folder;

    /** When set, readFile throws instead of answering. */
    public boolean failReads;

    /** The name of the last readFile call, and how many calls came. */
    public String lastName;
    public int calls;

    public TestActivity(String folder) {
        this.folder = new File(folder);
    }

    public byte[] readFile(String name) throws IOException {
        calls++;
        lastName = name;
        if (failReads) {
            throw new IOException("readFile fails on request: " + name);
        }
        File file = new File(folder, name);
        if (!file.isFile()) {
            return null;
        }
        return Files.readAllBytes(file.toPath());
    }
}
