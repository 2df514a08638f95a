package orbalune.tests;

import com.pelmo.vumi.App;
import com.pelmo.vumi.MyRenderer;
import com.pelmo.vumi.ShowAlertResultRunnable;
import com.pelmo.vumi.WebViewWrapper;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import orbalune.tests.harness.Check;
import orbalune.tests.harness.Fixture;
import orbalune.tests.harness.Test;

/** The Java classes on their own: file reads, stand-in services, the web view and the application object. */
public class JavaSideTests implements Fixture {
    private Path temp;
    private Path root;
    private MyRenderer renderer;

    @Override
    public void setUp() throws Exception {
        temp = Files.createTempDirectory("orbalune-java-side");
        root = Files.createDirectories(temp.resolve("root"));
        Files.createDirectories(root.resolve("data/sub"));
        Files.writeString(root.resolve("data/a.txt"), "inside");
        Files.writeString(temp.resolve("outside.txt"), "secret");
        renderer = new MyRenderer(root);
    }

    @Override
    public void tearDown() throws Exception {
        NativeFixture.deleteTree(temp);
    }

    @Test
    public void readFileStaysInsideTheDataRoot() {
        Object[][] table = {
            {"data/a.txt", "inside"},
            {"data/../data/a.txt", "inside"},
            {"./data/a.txt", "inside"},
            {"data/missing.txt", null},
            {"data/sub", null},                       // a folder
            {"", null},
            {"../outside.txt", null},                 // climbs out
            {"data/../../outside.txt", null},
            {temp.resolve("outside.txt").toString(), null}, // absolute
            {"/etc/hostname", null},
            {"data/a.txt\u0000.png", null},           // a zero character
        };
        for (Object[] row : table) {
            byte[] bytes = renderer.readFile((String) row[0]);
            String content = bytes == null ? null : new String(bytes, StandardCharsets.UTF_8);
            Check.equal(row[1], content, "readFile(" + row[0] + ")");
        }
    }

    @Test
    public void uniqueIdAndItsHashAreNeverNull() {
        Check.equal(MyRenderer.DEFAULT_UNIQUE_ID, renderer.getUniqueId(), "default id");
        // SHA-1 of "abc".
        renderer.setUniqueId("abc");
        Check.equal("a9993e364706816aba3e25717850c26c9cd0d89d", renderer.getUniqueIdHash(), "hash");
        renderer.setUniqueId(null);
        Check.equal(MyRenderer.DEFAULT_UNIQUE_ID, renderer.getUniqueId(), "null falls back to the default");
        Check.equal(40, renderer.getUniqueIdHash().length(), "hash length");
    }

    @Test
    public void alertsAreRecordedAndAnsweredOnTheRendererThread() throws Exception {
        renderer.setAlertAnswer(2);
        // Handles 0: the answer must not reach a native alert box that does not exist.
        Thread other = new Thread(() -> renderer.showAlert(0L, 0L, 3, "Title", "Message", "Yes", "No", null));
        other.start();
        other.join();
        List<MyRenderer.Alert> alerts = renderer.getAlerts();
        Check.equal(1, alerts.size(), "alerts");
        MyRenderer.Alert alert = alerts.get(0);
        Check.equal(3, alert.layout, "layout");
        Check.equal("Title", alert.title, "title");
        Check.equal("No", alert.caption2, "second caption");
        Check.isNull(alert.caption3, "absent caption");

        // The answer waits in the queue until the renderer thread runs it.
        final Thread[] ranOn = new Thread[1];
        renderer.post(() -> ranOn[0] = Thread.currentThread());
        Check.equal(2, renderer.runCallbacks(), "the answer and the probe ran");
        Check.equal(Thread.currentThread(), ranOn[0], "callbacks run on the thread that runs the queue");
        Check.equal(0, renderer.runCallbacks(), "queue empty");
        ShowAlertResultRunnable answer = new ShowAlertResultRunnable(1L, -2L, 3, 2);
        Check.equal(-2L, answer.getListener(), "handles are kept as given");
    }

    @Test
    public void openUrlIsRecorded() {
        renderer.openURL("https://example.invalid/\uD83D\uDE00");
        Check.equal(List.of("https://example.invalid/\uD83D\uDE00"), renderer.getOpenedUrls(), "urls");
    }

    @Test
    public void webViewAnswersScriptsAndForgetsItsHandleOnDestroy() {
        WebViewWrapper view = new WebViewWrapper(1, 2, 3, 4, -5L);
        Check.equal(-5L, view.getHandle(), "handle");
        Check.equal("", view.executeJavaScript("1+1"), "script result is never null");
        view.loadUrl("file:///x");
        view.show();
        Check.isTrue(view.isVisible(), "shown");
        view.destroy();
        Check.equal(0L, view.getHandle(), "no handle after destroy");
        Check.isFalse(view.isVisible(), "hidden by destroy");
    }

    @Test
    public void applicationObjectKnowsTheDataFolder() {
        App app = App.create(temp.toFile());
        Check.equal(app, App.getInstance(), "instance");
        Check.equal(temp.toFile().getAbsoluteFile(), App.getInstance().getDataDir(), "data folder");
    }
}
