/*
 * Checks that constructing an App registers it as the current instance, and that destroying it,
 * directly or through deleteApp(), clears the registration, with TestApp reporting its own
 * destruction.
 */
#include "framework/App.h"
#include "lang/GlobalStorage.h"
#include <gtest/gtest.h>

namespace
{

class TestApp : public framework::App
{
public:
    explicit TestApp(bool* deleted) :
        m_deleted(deleted)
    {
    }

    ~TestApp() override
    {
        *m_deleted = true;
    }

    void update(float, gr::Context*, int) override
    {
    }

private:
    // Points at a local of the test, which must therefore outlive the app.
    bool* m_deleted;
};

} // namespace

TEST(AppTest, AppRegistersItselfWhileItLives)
{
    // Needs a process in which no earlier test left an App registered.
    EXPECT_FALSE(framework::App::initialized());
    bool deleted = false;
    TestApp* app = new TestApp(&deleted);
    EXPECT_TRUE(framework::App::initialized());
    EXPECT_EQ(app, framework::App::get());
    EXPECT_EQ(app, lang::GlobalStorage::sm_instance.m_app);

    delete app;
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(framework::App::initialized());
    EXPECT_EQ(nullptr, framework::App::get());
}

TEST(AppTest, DeleteAppDeletesTheRegisteredApp)
{
    bool deleted = false;
    new TestApp(&deleted);
    framework::App::deleteApp();
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(framework::App::initialized());

    // Nothing registered: nothing happens.
    framework::App::deleteApp();
    EXPECT_EQ(nullptr, framework::App::get());
}
