package orbalune.tests;

import com.pelmo.vumi.MyRenderer;
import com.pelmo.vumi.ShowAlertResultRunnable;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import orbalune.testapp.PfHooks;
import orbalune.tests.harness.Check;
import orbalune.tests.harness.Fixture;
import orbalune.tests.harness.Test;

/** The alert box, the launcher, the device id and the unavailable services, through the Java side. */
public class PlatformServicesTests implements Fixture {
    private Path temp;
    private MyRenderer renderer;

    @Override
    public void setUp() throws Exception {
        temp = Files.createTempDirectory("orbalune-pf");
        renderer = new MyRenderer(temp);
        PfHooks.reset();
        PfHooks.enter(renderer);
    }

    @Override
    public void tearDown() throws Exception {
        PfHooks.leave();
        PfHooks.reset();
        NativeFixture.deleteTree(temp);
    }

    @Test
    public void alertButtonsMapToResultsPerLayout() {
        int[][] table = {
            // layout, button, result
            {0, 0, 1}, {0, 1, 1}, {0, 2, 1},
            {1, 0, 1}, {1, 1, 2}, {1, 2, 2},
            {2, 0, 3}, {2, 1, 4}, {2, 2, 5},
            {3, 0, 6}, {3, 1, 7}, {3, 2, 7},
            {4, 0, 4}, {4, 1, 2}, {4, 2, 2},
            {9, 1, 1}, {-1, 0, 1},
        };
        for (int[] row : table) {
            String what = "layout " + row[0] + " button " + row[1];
            renderer.setAlertAnswer(row[1]);
            Check.equal(0, PfHooks.showAlert("Title", "Message", row[0], true), what + ": shown");
            long[] handles = PfHooks.lastAlertHandles();
            Check.equal(0, PfHooks.takeAlertResults().length, what + ": no answer before the renderer thread runs it");
            Check.equal(1, renderer.runCallbacks(), what + ": one answer queued");
            long[] results = PfHooks.takeAlertResults();
            Check.equal(2, results.length, what + ": one answer");
            Check.equal(handles[0], results[0], what + ": the alert box");
            Check.equal(row[2], results[1], what + ": result");
        }
    }

    @Test
    public void anAlertWithoutListenerIsNeverAnswered() {
        renderer.setAlertAnswer(1);
        Check.equal(0, PfHooks.showAlert("T", "M", 3, false), "shown");
        Check.equal(0L, renderer.getAlerts().get(0).listener, "listener handle 0");
        Check.equal(1, renderer.runCallbacks(), "the answer ran");
        new ShowAlertResultRunnable(PfHooks.lastAlertHandles()[0], 0L, 3, 1).run();
        Check.equal(0, PfHooks.takeAlertResults().length, "nothing reported");
    }

    @Test
    public void captionsAndTextsFollowTheLayout() {
        String[][] table = {
            {"0", "Ok", null, null},
            {"1", "Ok", "Cancel", null},
            {"2", "Abort", "Retry", "Ignore"},
            {"3", "Yes", "No", null},
            {"4", "Retry", "Cancel", null},
            {"5", null, null, null},
            {"-3", null, null, null},
        };
        String title = "Grin \uD83D\uDE00 \u00e9";
        for (String[] row : table) {
            int layout = Integer.parseInt(row[0]);
            Check.equal(0, PfHooks.showAlert(title, "Line\nTwo", layout, true), "shown " + layout);
            List<MyRenderer.Alert> alerts = renderer.getAlerts();
            MyRenderer.Alert alert = alerts.get(alerts.size() - 1);
            Check.equal(layout, alert.layout, "layout");
            Check.equal(title, alert.title, "title above U+FFFF, layout " + layout);
            Check.equal("Line\nTwo", alert.message, "message");
            Check.equal(row[1], alert.caption1, "caption 1 of " + layout);
            Check.equal(row[2], alert.caption2, "caption 2 of " + layout);
            Check.equal(row[3], alert.caption3, "caption 3 of " + layout);
            Check.equal(PfHooks.lastAlertHandles()[1], alert.listener, "listener handle");
        }
        renderer.runCallbacks();
    }

    @Test
    public void javaFailuresGiveTheFailureResults() {
        // Each call returns normally into Java: nothing pending, nothing thrown.
        renderer.setThrowIn("showAlert");
        Check.equal(-1, PfHooks.showAlert("T", "M", 0, true), "throwing showAlert");
        renderer.setThrowIn("openURL");
        Check.isFalse(PfHooks.openURL("https://example.invalid/"), "throwing openURL");
        renderer.setThrowIn("getUniqueIdHash");
        Check.equal("", PfHooks.deviceIdHash(), "throwing getUniqueIdHash");
        renderer.setThrowIn("getUniqueId");
        Check.equal(0, PfHooks.deviceId().length, "throwing getUniqueId");
        renderer.setThrowIn("");
        Check.equal(0, renderer.runCallbacks(), "no alert answer queued");

        // A renderer object without any of the methods.
        PfHooks.enter(new Object());
        Check.equal(-1, PfHooks.showAlert("T", "M", 0, true), "missing showAlert");
        Check.isFalse(PfHooks.openURL("https://example.invalid/"), "missing openURL");
        Check.equal("", PfHooks.deviceIdHash(), "missing getUniqueIdHash");
        Check.equal(0, PfHooks.deviceId().length, "missing getUniqueId");
        PfHooks.enter(renderer);
        Check.equal(0, PfHooks.showAlert("T", "M", 0, true), "works again");
        renderer.runCallbacks();
    }

    @Test
    public void urlsArePassedOnAndOnlyWebAddressesOpened() {
        String[][] table = {
            {"https://example.invalid/\uD83D\uDE00", "open"},
            {"http://example.invalid/a?b=c", "open"},
            {"HTTPS://example.invalid/", "open"},
            {"file:///etc/passwd", "refused"},
            {"javascript:alert(1)", "refused"},
            {"intent://scan/#Intent;end", "refused"},
            {"https:example.invalid", "refused"},
            {"", "refused"},
        };
        for (String[] row : table) {
            Check.isTrue(PfHooks.openURL(row[0]), "handed to Java: " + row[0]);
            boolean opened = renderer.getOpenedUrls().contains(row[0]);
            boolean refused = renderer.getRefusedUrls().contains(row[0]);
            Check.equal(row[1].equals("open"), opened, "opened " + row[0]);
            Check.equal(row[1].equals("refused"), refused, "refused " + row[0]);
        }
    }

    @Test
    public void deviceIdentifierLimits() {
        String twoHundred = "x".repeat(199) + "y";
        String[][] table = {
            {twoHundred, "x".repeat(128)},
            {"ab\u0100cd", "ab"},          // a unit whose low byte is zero ends the hash
            {"ab\u0000cd", "ab"},
            {"h\u00e9\u0141", "h\u00e9A"},  // each unit narrowed to its low byte (U+0141 -> 0x41)
            {"", ""},
            {"\uD83D\uDE00", "="},         // D83D -> '=', DE00 -> zero
        };
        for (String[] row : table) {
            renderer.setUniqueIdHash(row[0]);
            Check.equal(row[1], PfHooks.deviceIdHash(), "hash of " + row[0].length() + " units");
        }
        renderer.setUniqueId("ab\u0100c" + "z".repeat(296));
        byte[] id = PfHooks.deviceId();
        Check.equal(300, id.length, "no length limit and no stop at zero");
        Check.equal(0, id[2], "the zero byte kept");
        Check.equal('z', id[299], "last byte");
    }

    @Test
    public void unavailableServicesSaySoAtOnce() {
        Check.equal("notifications=false add=false remove=false video=false ended=0 open=false program=false sms=false",
                    PfHooks.unavailableServices(), "answers");
    }
}
