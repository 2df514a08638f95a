// The default resource manager's particle systems, with the description
// and texture files served by a real JVM's renderer object and drawn with
// a real GL device: the first request of a base name keeps the prototype,
// later ones receive copies; failures store nothing.
#include "ParticleTestSupport.h"

#include "img/ImageFiles.h"

#include "gr/EGL_Context.h"
#include "gr/EGL_Shader_Default.h"
#include "hgr/DefaultResourceManager.h"
#include "hgr/ParticleSystem.h"
#include "io/IOException.h"
#include "support/GlFixture.h"
#include "support/TempDir.h"
#include "support/TestJvm.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>

using hgr::ParticleSystem;

namespace
{

// Sets up the route that a load takes: a temporary folder holding a valid description and its
// texture, an activity opened on that folder, a GL context, and the manager under test on top of
// the device.
class ParticleSystemResourceJvm :
    public testsupport::JvmTest
{
protected:
    void SetUp() override
    {
        // The base class goes first since the activity needs a running JVM, and the GL context is
        // made before the device that draws with it.
        JvmTest::SetUp();
        ::mkdir(m_dir.file("effects").c_str(), 0700);
        ::mkdir(m_dir.file("other").c_str(), 0700);
        m_activity = newTestActivity(m_dir.path());
        enterRenderer(m_activity);
        m_gl.reset(new GlContext(16, 16));
        device = gr::EGL_createContext(16, 16, gr::Context::ORIENTATION_0);
        manager = new hgr::DefaultResourceManager(device);

        // A 2 by 2 image built from one row of two opaque white pixels, used twice. The first test
        // recognises the loaded texture by this width of 2.
        const imgtest::TgaSpec spec{2, 2, 32, 2, true, 0, 0, 0, 0};
        imgtest::Bytes row;
        for (int x = 0; x < 2; ++x)
            imgtest::put32(row, 0xFFFFFFFFu);
        const imgtest::Bytes tga = imgtest::writeTga(spec, std::vector<imgtest::Bytes>(2, row));
        put("effects/white.tga", std::string(tga.begin(), tga.end()));
        put("effects/fx.prt", hgrtest::descriptionText());
    }

    void TearDown() override
    {
        // Released in the reverse order of SetUp: the manager and device go while the GL context
        // still exists, and the JVM is shut down last.
        manager = nullptr;
        device = nullptr;
        m_gl.reset();
        JvmTest::TearDown();
    }

    void put(const std::string& name, const std::string& content)
    {
        // The temporary stream closes at the end of this statement, so the file is complete when
        // put returns. An existing file is truncated, which lets a test replace a description
        // under the same name.
        std::ofstream(m_dir.file(name), std::ios::binary) << content;
    }

    // Gives the message of the io::IOException thrown by the load, or "" when the load succeeds.
    // Other exception types pass through and fail the test. A successful call also leaves a
    // prototype in the manager.
    std::string failure(const char* name)
    {
        try
        {
            lang::Ptr<ParticleSystem> s = manager->getParticleSystem(name, "", "");
        }
        catch (const io::IOException& e)
        {
            return e.getMessage().format().c_str();
        }
        return "";
    }

    testsupport::TempDir m_dir;
    jobject m_activity = nullptr;
    std::unique_ptr<GlContext> m_gl;
    lang::Ptr<gr::Context> device;
    lang::Ptr<hgr::DefaultResourceManager> manager;
};

} // namespace

TEST_F(ParticleSystemResourceJvm, FirstThePrototypeThenCopiesByBaseName)
{
    lang::Ptr<ParticleSystem> first = manager->getParticleSystem("effects/fx.prt", "", "");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name(), "effects/fx.prt");
    ParticleSystem::Description* d = first->description();
    ASSERT_NE(d->texture, nullptr);
    EXPECT_EQ(d->texture->width(), 2);
    ASSERT_NE(d->shader, nullptr);
    EXPECT_EQ(d->shader->name(), "sprite-alpha");
    // The description exposes the shader by its base type, so the cast is needed to ask which
    // texture it draws with. It has to be the same object as the description's texture, not a
    // second load.
    const gr::EGL_Shader_Default* shader = dynamic_cast<gr::EGL_Shader_Default*>(d->shader.ptr());
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->baseTexture(), d->texture.ptr());

    // Another folder, the same base name: a copy of the prototype, not a new load.
    lang::Ptr<ParticleSystem> second = manager->getParticleSystem("other/fx.prt", "", "");
    lang::Ptr<ParticleSystem> third = manager->getParticleSystem("effects/fx.prt", "", "");
    // SetUp puts no fx.prt in the folder "other", so the second request can succeed only because
    // the lookup ignores the folder.
    EXPECT_NE(second.ptr(), first.ptr());
    EXPECT_NE(third.ptr(), first.ptr());
    EXPECT_NE(third.ptr(), second.ptr());
    EXPECT_EQ(second->description(), d);
    EXPECT_EQ(third->description(), d);
    // The first request reads fx.prt and white.tga. A fresh load for the second or third request
    // would raise the count above 2.
    EXPECT_EQ(readFileCalls(m_activity), 2) << "one description and one texture read";
}

TEST_F(ParticleSystemResourceJvm, MissingOrBadFilesFailAndStoreNothing)
{
    // Asked twice on purpose: the second request has to fail with the same message, not find
    // something left by the first.
    EXPECT_EQ(failure("effects/missing.prt"), "Failed to open effects/missing.prt");
    EXPECT_EQ(failure("effects/missing.prt"), "Failed to open effects/missing.prt");

    // The text parses, but 3 frames cannot form a square grid, so this load stops at the check of
    // the description. The next one gets past it and stops at the texture.
    put("effects/bad.prt", hgrtest::descriptionText({{"textureFrames", "3"}}));
    EXPECT_EQ(failure("effects/bad.prt"),
              "Invalid value in \"effects/bad.prt\": TextureFrames=3 (not square of integer)");
    put("effects/bad.prt", hgrtest::descriptionText({{"textureName", "nowhere.tga"}}));
    EXPECT_NE(failure("effects/bad.prt"), "") << "the texture is missing";

    // Mended, the same name loads afresh: no prototype was kept.
    put("effects/bad.prt", hgrtest::descriptionText());
    lang::Ptr<ParticleSystem> s = manager->getParticleSystem("effects/bad.prt", "", "");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->description()->textureName, "white.tga");
    // The name that failed twice above now loads, so the helper returns no message.
    EXPECT_EQ(failure("effects/bad.prt"), "");
}
