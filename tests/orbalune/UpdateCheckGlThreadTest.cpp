// The update-check workers: each request replaces the host's worker, the
// replaced one is joined, and releasing the host joins the last one; no
// worker outlives the host it was started for.
#include <gtest/gtest.h>

#include <memory>

#include "gr/EGL_Context.h"
#include "orbalune/GameLua.h"
#include "orbalune/LevelTestSupport.h"
#include "support/GlFixture.h"
#include "support/TempDir.h"

TEST(UpdateCheckWorkers, AreJoinedWhenReplacedAndWhenTheHostIsReleased)
{
    gametest::TestKeys keys;
    testsupport::TempDir dir;
    GlContext gl(32, 32);
    lang::Ptr<gr::Context> device = gr::EGL_createContext(32, 32, gr::Context::ORIENTATION_0);
    const int before = orbalune::GameLua::updateCheckWorkersFinished();
    {
        leveltest::HostParts parts(device, dir.file("appdata"), dir.file("data"));
        parts.run("function calculatePlaytime() end");
        for (int i = 0; i < 20; ++i)
        {
            parts.run(i % 2 == 0 ? "gameVersionNumber = 2 requestLatestVersionNumber()" : "checkForUpdates()");
            // Every worker but the newest has been joined by its replacement.
            EXPECT_GE(orbalune::GameLua::updateCheckWorkersFinished() - before, i);
        }
    }
    EXPECT_EQ(orbalune::GameLua::updateCheckWorkersFinished() - before, 20);
    device = nullptr;
}
