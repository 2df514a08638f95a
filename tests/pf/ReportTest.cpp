// The platform services' one guard: what escapes becomes one line, never an exception.

#include "pf/Report.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "support/DebugLines.h"
#include <gtest/gtest.h>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// Passes each body to both guards of pf::Report while printed lines are captured, then checks that
// the return value tells whether the body finished and that the lines match. The cases cover a
// body that returns, a lang exception, a std exception and a thrown int, which carries no text and
// so gets the caller's fallback words.
TEST(ReportTest, GuardsPrintWhatEscapesAndSayWhetherTheBodyFinished)
{
    struct Case
    {
        const char* name;
        std::function<void()> body;
        bool finished;
        std::string guardedLine;
    };
    const Case cases[] = {
        {"nothing thrown", [] {}, true, ""},
        {"lang exception", [] { lang::throwError(lang::Exception(lang::Format("disk {0}", "gone"))); }, false,
         "Launcher: disk gone\n"},
        {"std exception", [] { throw std::runtime_error("bad state"); }, false, "Launcher: bad state\n"},
        {"anything else", [] { throw 42; }, false, "Launcher: unknown exception while opening\n"},
    };
    for (const Case& c : cases)
    {
        // Made anew in each round, so a case starts with no lines from the one before.
        testsupport::DebugLines printed({"Launcher: ", "DeviceID: "});
        EXPECT_EQ(c.finished, pf::Report::guarded("Launcher", "unknown exception while opening", c.body)) << c.name;
        EXPECT_EQ(c.finished, pf::Report::guardedQuietly("DeviceID: getUniqueId failed\n", c.body)) << c.name;
        std::vector<std::string> expected;
        // The body runs once per guard, so a throwing one gives two lines in call order; the quiet
        // guard's line is fixed text without the exception's message.
        if (!c.finished)
            expected = {c.guardedLine, "DeviceID: getUniqueId failed\n"};
        EXPECT_EQ(expected, printed.lines()) << c.name;
    }
}

} // namespace
