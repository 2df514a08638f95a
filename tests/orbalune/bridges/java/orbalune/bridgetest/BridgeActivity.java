package orbalune.bridgetest;

/**
 * The renderer object of the service bridge tests: it counts the alerts it
 * is asked to show (or throws when told to) and answers the device hash.
 */
public class BridgeActivity {
    public int alerts;
    public boolean failAlerts;
    public String uniqueIdHash = "";

    public void showAlert(long alertBox, long listener, int layout, String title, String message,
            String caption1, String caption2, String caption3) {
        if (failAlerts) {
            throw new IllegalStateException("showAlert fails on request");
        }
        alerts++;
    }

    public String getUniqueIdHash() {
        return uniqueIdHash;
    }

    public String getUniqueId() {
        return uniqueIdHash;
    }
}
