package orbalune.tests;

import com.pelmo.vumi.MyRenderer;
import com.pelmo.vumi.WebViewWrapper;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import orbalune.testapp.PfHooks;
import orbalune.tests.harness.Check;
import orbalune.tests.harness.Fixture;
import orbalune.tests.harness.Test;

/** The script module "WebView" and the Java web view's reports, end to end. */
public class WebViewTests implements Fixture {
    private Path temp;
    private MyRenderer renderer;

    @Override
    public void setUp() throws Exception {
        temp = Files.createTempDirectory("orbalune-webview");
        renderer = new MyRenderer(temp);
        PfHooks.enter(renderer);
        PfHooks.luaOpen();
        WebViewWrapper.setThrowIn("");
    }

    @Override
    public void tearDown() throws Exception {
        WebViewWrapper.setThrowIn("");
        PfHooks.leave();
        NativeFixture.deleteTree(temp);
    }

    private static void run(String code) {
        Check.equal("", PfHooks.lua(code), "script: " + code);
    }

    /** Makes the script's web view v and returns its Java wrapper. */
    private static WebViewWrapper newView() {
        int before = WebViewWrapper.live().size();
        run("v = WebView.new(1, 2, '30', {})");
        List<WebViewWrapper> live = WebViewWrapper.live();
        Check.equal(before + 1, live.size(), "one wrapper made");
        return live.get(live.size() - 1);
    }

    @Test
    public void newPassesItsArgumentsAndTheMethodsReachJava() {
        WebViewWrapper view = newView();
        Check.equal(1, view.getX(), "x");
        Check.equal(2, view.getY(), "y");
        Check.equal(30, view.getWidth(), "a numeric string");
        Check.equal(0, view.getHeight(), "a non-number gives 0");
        Check.isTrue(view.getHandle() != 0, "a handle");
        view.setScriptResult("42 \uD83D\uDE00");
        run("v:show(); v:loadPage('https://example.invalid/p'); v:reloadPage()\n"
            + "r = v:executeJavaScript('1+1'); c = WebView.DONT_LOAD_PAGE .. WebView.LOAD_PAGE_INTO_WEBVIEW"
            + " .. WebView.LOAD_PAGE_INTO_EXTERNAL_BROWSER");
        Check.isTrue(view.isVisible(), "shown");
        Check.equal("https://example.invalid/p", view.getUrl(), "loaded");
        Check.equal(1, view.getReloads(), "reloaded");
        Check.equal(List.of("1+1"), view.getScripts(), "script run");
        Check.equal("42 \uD83D\uDE00", PfHooks.luaGlobal("r"), "script result");
        Check.equal("012", PfHooks.luaGlobal("c"), "constants");
        run("v:loadPage({}); v:hide()");
        Check.equal("", view.getUrl(), "a non-string address gives the empty text");
        Check.isFalse(view.isVisible(), "hidden");
        run("v:delete()");
        Check.equal(0L, view.getHandle(), "destroyed with the view");
        Check.equal(0, WebViewWrapper.live().size(), "no wrapper left");
    }

    @Test
    public void newConvertsOddNumbersToDefinedIntegers() {
        run("w = WebView.new(0/0, 1e30, -1e30, 2^31)");
        List<WebViewWrapper> live = WebViewWrapper.live();
        WebViewWrapper view = live.get(live.size() - 1);
        Check.equal(0, view.getX(), "NaN");
        Check.equal(Integer.MAX_VALUE, view.getY(), "above the range");
        Check.equal(Integer.MIN_VALUE, view.getWidth(), "below the range");
        Check.equal(Integer.MAX_VALUE, view.getHeight(), "2^31, one past the end");
        run("w:delete()");
    }

    @Test
    public void linkCallbackAnswersReachJava() {
        WebViewWrapper view = newView();
        Object[][] table = {
            // callback body, answer, what Java did
            {"return WebView.LOAD_PAGE_INTO_EXTERNAL_BROWSER", 2, "external"},
            {"return WebView.LOAD_PAGE_INTO_WEBVIEW", 1, "view"},
            {"return WebView.DONT_LOAD_PAGE", 0, "nothing"},
            {"return", 0, "nothing"},                  // nil reads as 0
            {"return 7", 1, "view"},
            {"return -1", 1, "view"},
            {"return 'two'", 0, "nothing"},
            {"error('boom')", 1, "view"},
        };
        int i = 0;
        for (Object[] row : table) {
            String link = "https://example.invalid/" + i++;
            run("v:setOnLinkClickedCallback(function(view, url) " + row[0] + " end)");
            int top = PfHooks.luaTop();
            Check.equal(row[1], view.clickLink(link), "answer of: " + row[0]);
            Check.equal(top, PfHooks.luaTop(), "stack kept: " + row[0]);
            Check.equal(row[2].equals("external"), view.getExternalUrls().contains(link), "external: " + row[0]);
            Check.equal(row[2].equals("view"), view.getUrl().equals(link), "loaded in the view: " + row[0]);
        }
        run("v:setOnLinkClickedCallback(nil)");
        Check.equal(1, view.clickLink("https://example.invalid/none"), "no callback");
        Check.equal(-1, view.clickLinkWithHandle(0L, "x"), "handle 0");
        Check.equal(-1, view.clickLinkWithHandle(view.getHandle() + 8, "x"), "a handle of no view");
        view.pageLoadedWithHandle(12345L, true, "x");
        view.callScriptWithHandle(-8L, "f()");
    }

    @Test
    public void callbacksReceiveTheViewAndTheUrls() {
        WebViewWrapper view = newView();
        String longUrl = "https://example.invalid/" + "a".repeat(276);
        String wide = "https://example.invalid/\uD83D\uDE00/\u00e9";
        run("v:setOnLinkClickedCallback(function(view, url) same = tostring(view == v); link = url; n = #url end)\n"
            + "v:setOnPageLoadedCallback(function(view, ok, url) psame = tostring(view == v); ok_ = tostring(ok);"
            + " page = url; pn = #url end)");
        Check.equal(300, longUrl.length(), "fixture");
        view.clickLink(longUrl);
        Check.equal("true", PfHooks.luaGlobal("same"), "the view value");
        Check.equal("150", PfHooks.luaGlobal("n"), "link cut to 150 bytes");
        Check.equal(longUrl.substring(0, 150), PfHooks.luaGlobal("link"), "link text");
        view.pageLoaded(false, longUrl);
        Check.equal("true", PfHooks.luaGlobal("psame"), "page-loaded view value");
        Check.equal("false", PfHooks.luaGlobal("ok_"), "success flag");
        Check.equal("300", PfHooks.luaGlobal("pn"), "page address whole");
        view.clickLink(wide);
        Check.equal(wide, PfHooks.luaGlobal("link"), "a character above U+FFFF in the link");
        view.postPageLoaded(renderer, true, wide);
        Check.equal(1, renderer.runCallbacks(), "queued report ran");
        Check.equal("true", PfHooks.luaGlobal("ok_"), "success on the renderer thread");
        Check.equal(wide, PfHooks.luaGlobal("page"), "wide page address");

        run("v:setOnPageLoadedCallback(nil); page = 'unchanged'; link = 'unchanged'");
        view.pageLoaded(true, "https://example.invalid/x");
        view.clickLink("https://example.invalid/y");
        Check.equal("unchanged", PfHooks.luaGlobal("page"), "page callback cleared");
        Check.equal("https://example.invalid/y", PfHooks.luaGlobal("link"), "link callback kept");

        run("v:setOnPageLoadedCallback(function() error('boom') end)");
        int top = PfHooks.luaTop();
        view.pageLoaded(true, "https://example.invalid/z");
        Check.equal(top, PfHooks.luaTop(), "a failing callback keeps the stack");
    }

    @Test
    public void pageCallsReachOnlyTheAllowedTable() {
        WebViewWrapper view = newView();
        run("log = ''\n"
            + "local function rec(tag) return function(...) log = log .. tag .. '(' .. table.concat({...}, '|') .. ')' end end\n"
            + "game = {web = {award = rec('award')}}\n"
            + "os.award = rec('os'); award = rec('global'); string.award = rec('string'); game.lib = table; table.award = rec('table')");
        String[][] table = {
            {"", "award(x)", ""},                       // calls refused until allowed
            {"game.web", "award( 'gold' , 3)", "award(gold|3)"},
            {"game.web", "award()", "award()"},
            {"game.web", "award('gold'); x", ""},
            {"game.web", "award", ""},
            {"game.web", "award(\uD83D\uDE00)", "award(\uD83D\uDE00)"},
            {".", "award(x)", ""},
            {"_G", "award(x)", ""},
            {"os", "award(x)", ""},
            {"string", "award(x)", ""},
            {"game.lib", "award(x)", ""},
            {"game", "web(x)", ""},                     // not a function
        };
        for (String[] row : table) {
            run("log = ''; v:allowCallsFromJavaScript('" + row[0] + "')");
            int top = PfHooks.luaTop();
            view.callScript(row[1]);
            Check.equal(top, PfHooks.luaTop(), "stack kept: " + row[1]);
            Check.equal(row[2], PfHooks.luaGlobal("log"), row[0] + " / " + row[1]);
        }
        run("log = ''; v:allowCallsFromJavaScript({})");
        view.callScript("award(x)");
        Check.equal("", PfHooks.luaGlobal("log"), "a non-string path refuses");
        run("v:allowCallsFromJavaScript('game.web')");
        view.postCallScript(renderer, "award(posted)");
        renderer.runCallbacks();
        Check.equal("award(posted)", PfHooks.luaGlobal("log"), "queued call");
    }

    @Test
    public void onlyLiveViewsAreAccepted() {
        WebViewWrapper view = newView();
        run("old = v; v:delete()");
        Check.equal(0L, view.getHandle(), "destroyed");
        String[] uses = {"old:show()", "old:delete()", "old:executeJavaScript('x')", "old:setOnLinkClickedCallback(print)"};
        for (String use : uses) {
            String error = PfHooks.lua(use);
            Check.isTrue(error.contains("live web view expected"), use + ": " + error);
        }
        String error = PfHooks.lua("getmetatable(old).show('x')");
        Check.isTrue(error.contains("pelmo.webview expected"), "a string: " + error);
    }

    @Test
    public void aViewDeletedInItsOwnCallbackGoesAfterTheCallback() {
        WebViewWrapper view = newView();
        run("v:setOnLinkClickedCallback(function(view, url) view:delete(); gone = tostring(pcall(view.show, view)); "
            + "return WebView.LOAD_PAGE_INTO_EXTERNAL_BROWSER end)");
        Check.equal(2, view.clickLink("https://example.invalid/bye"), "the callback's answer still arrives");
        Check.equal("false", PfHooks.luaGlobal("gone"), "unusable inside the callback once deleted");
        Check.equal(0L, view.getHandle(), "destroyed after the callback");
        Check.equal(-1, view.clickLink("https://example.invalid/again"), "no more reports");

        WebViewWrapper second = newView();
        run("v:setOnPageLoadedCallback(function(view) view:delete() end)\n"
            + "v:allowCallsFromJavaScript('t'); t = {f = function() v:delete() end}");
        second.callScript("f()");
        Check.equal(0L, second.getHandle(), "deleted from a page call");
        Check.equal(0, WebViewWrapper.live().size(), "nothing left");
    }

    @Test
    public void javaFailuresBecomeScriptErrors() {
        WebViewWrapper.setThrowIn("<init>");
        String error = PfHooks.lua("WebView.new(0, 0, 1, 1)");
        Check.isTrue(error.contains("Failed to create com.pelmo.vumi.WebViewWrapper object"), "constructor: " + error);
        WebViewWrapper.setThrowIn("");
        WebViewWrapper view = newView();
        String[][] table = {
            {"show", "v:show()"}, {"hide", "v:hide()"}, {"reload", "v:reloadPage()"},
            {"loadUrl", "v:loadPage('x')"}, {"executeJavaScript", "v:executeJavaScript('x')"},
        };
        for (String[] row : table) {
            WebViewWrapper.setThrowIn(row[0]);
            error = PfHooks.lua(row[1]);
            Check.isTrue(error.contains(row[0]), row[1] + ": " + error);
        }
        WebViewWrapper.setThrowIn("destroy");
        run("v:delete()");
        Check.equal(0L, view.getHandle(), "destroyed although destroy threw");
        WebViewWrapper.setThrowIn("");
        Check.equal(-1, view.clickLinkWithHandle(view.getHandle(), "x"), "no report after");
    }

    @Test
    public void closingTheInterpreterDestroysItsViews() {
        WebViewWrapper view = newView();
        long handle = view.getHandle();
        PfHooks.luaClose();
        Check.equal(0L, view.getHandle(), "destroyed");
        Check.equal(-1, view.clickLinkWithHandle(handle, "x"), "its old handle reaches nothing");
        PfHooks.luaOpen();
        newView();
        run("v:delete()");
    }
}
