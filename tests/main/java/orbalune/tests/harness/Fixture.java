package orbalune.tests.harness;

/** A test class that needs set-up and clean-up around each of its cases. */
public interface Fixture {
    void setUp() throws Exception;

    void tearDown() throws Exception;
}
