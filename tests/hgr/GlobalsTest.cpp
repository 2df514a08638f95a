#include "hgr/Globals.h"
#include "hgr/ResourceManager.h"
#include "lang/GlobalStorage.h"
#include <gtest/gtest.h>

namespace
{

/** Stands in for the resource manager: tells when it is deleted. */
class Tracked : public hgr::ResourceManager
{
public:
    explicit Tracked(bool* deleted) :
        m_deleted(deleted)
    {
    }

    ~Tracked() override
    {
        *m_deleted = true;
    }

    // The globals never call these; they exist only because the base class needs them defined.
    gr::Shader* getShader(const lang::String&, int) override { return nullptr; }
    gr::Texture* getTexture(const lang::String&) override { return nullptr; }
    gr::CubeTexture* getCubeTexture(const lang::String&) override { return nullptr; }
    hgr::ParticleSystem* getParticleSystem(const lang::String&, const lang::String&, const lang::String&) override
    {
        return nullptr;
    }

private:
    // Points to a local of the test, which must outlive the object.
    bool* m_deleted;
};

class GlobalsTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        hgr::Globals::cleanup();
    }
};

} // namespace

TEST_F(GlobalsTest, InitReplacesTheGlobalsOfSlotZero)
{
    // Ends the test if globals are left over, as the steps below assume an empty slot.
    ASSERT_EQ(nullptr, lang::GlobalStorage::sm_instance.m_hgrGlobals);
    hgr::Globals::init();
    hgr::Globals* first = lang::GlobalStorage::sm_instance.m_hgrGlobals;
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(nullptr, first->m_defaultResourceManager.ptr());

    bool deleted = false;
    first->m_defaultResourceManager = new Tracked(&deleted);
    hgr::Globals::init();
    // The old globals went, and with them their reference.
    EXPECT_TRUE(deleted);
    ASSERT_NE(nullptr, lang::GlobalStorage::sm_instance.m_hgrGlobals);
    EXPECT_EQ(nullptr, lang::GlobalStorage::sm_instance.m_hgrGlobals->m_defaultResourceManager.ptr());
}

TEST_F(GlobalsTest, CleanupDropsTheReferenceAndMayRepeat)
{
    bool deleted = false;
    hgr::Globals::get()->m_defaultResourceManager = new Tracked(&deleted);
    hgr::Globals::cleanup();
    EXPECT_TRUE(deleted);
    EXPECT_EQ(nullptr, lang::GlobalStorage::sm_instance.m_hgrGlobals);
    // With the slot already null, a second cleanup must do nothing.
    hgr::Globals::cleanup();
    EXPECT_EQ(nullptr, lang::GlobalStorage::sm_instance.m_hgrGlobals);
}

TEST_F(GlobalsTest, GetCreatesTheGlobalsOnFirstUseOnly)
{
    hgr::Globals* g = hgr::Globals::get();
    ASSERT_NE(nullptr, g);
    EXPECT_EQ(g, lang::GlobalStorage::sm_instance.m_hgrGlobals);
    // A second call must not replace the globals, as init would.
    EXPECT_EQ(g, hgr::Globals::get());
}
