// Sprites and sheet images of physics objects through the real 2D resource
// registry: a known sprite is found at creation and by "setSprite", a sheet
// gives "setTexture" its image, unknown names leave them null.
#include "orbalune/PhysicsTestSupport.h"

#include "../game/ResourceFiles.h"
#include "game/Resources.h"
#include "gr/Image.h"
#include "gr_formats/SurfaceFormat.h"

using physicstest::PhysicsHost;

namespace
{
    // The sounds' recorder with a registry behind its look-ups.
    class RegistryResources :
        public physicstest::SoundResources
    {
    public:
        RegistryResources(lua::LuaState* state, game::Resources* registry) :
            physicstest::SoundResources(state),
            m_registry(registry)
        {
        }
        game::Resources* getResources() override    {return m_registry;}

    private:
        // Held without ownership: the fixture's "registry" pointer keeps it alive, so a host using
        // this port must be gone before that is released.
        game::Resources* m_registry;
    };

    class PhysicsRegistryHost :
        public PhysicsHost
    {
    protected:
        void SetUp() override
        {
            // The base comes first: it makes the device and the script state that the registry and
            // the second host are built on.
            PhysicsHost::SetUp();
            // Any image name yields a 32 by 8 image, so "blocks.png" needs no file.
            source.makeImage = [this](const std::string&) -> lang::Ptr<gr::Image> {
                return device->createImage(32, 8, 0, gr::SurfaceFormat::A8B8G8R8, nullptr);
            };
            // The key is the path set below joined with the sheet's file name.
            source.files["data/blocks.spr"] = gametest::withHeader(gametest::chunk(packer::CHUNK_SPRT, 1,
                gametest::sheetBody("blocks.png", {{"red", 0, 0, 8, 7, 3, 2}, {"green", 8, 0, 8, 8, 4, 4}})));
            registry = new game::Resources(device);
            registry->setSource(&source);
            registry->setPath("data");
            registry->createSpriteSheet("blocks.spr", false);
            // The host over a port with this registry.
            host = nullptr;
            // The base's host is already released, so the port it was built with can be replaced.
            sounds = new RegistryResources(lua, registry);
            host = new orbalune::GameLua(app.get(), sounds.ptr(), lua, device);
            // The base ran its set-up script in the earlier host's table, so this host needs its
            // own.
            run("objects.world = {} objects.joints = {} function calculatePlaytime() end");
        }

        void TearDown() override
        {
            // Host before registry, because its port points there; registry before the base lets
            // go of the device.
            host = nullptr;
            registry = nullptr;
            PhysicsHost::TearDown();
        }

        gametest::MemorySource source;
        lang::Ptr<game::Resources> registry;
    };
}

TEST_F(PhysicsRegistryHost, SpritesAndSheetImagesComeFromTheRegistry)
{
    // Without this, a failed look-up would make the comparisons below pass as null against null.
    ASSERT_NE(registry->getSprite("red"), nullptr);
    run("addVertex(0, 0) addVertex(1, 0) addVertex(0, 1)"
        "createBox('box', 'red', 0, 0, 1, 1, 1, 0, 0, true, false, 0)"
        "createCircle('ball', 'nothing', 5, 0, 1, 1, 0, 0, false, 0)"
        "createPolygon('wedge', 'green', 9, 0, 1, 1, 1, 0, 0, true, false, 0)");
    EXPECT_EQ(object("box")->sprite, registry->getSprite("red"));
    EXPECT_EQ(object("ball")->sprite, nullptr);
    EXPECT_EQ(object("wedge")->sprite, registry->getSprite("green"));

    // "wedge" held a found sprite, so an unknown name must clear it, not keep it.
    run("setSprite('box', 'green') setSprite('wedge', 'none') setTexture('box', 'blocks') setTexture('ball', 'none')");
    EXPECT_EQ(object("box")->sprite, registry->getSprite("green"));
    // Only the pointer moves to "green"; the name stays the one given at creation.
    EXPECT_EQ(std::string(object("box")->spriteName.c_str()), "red");
    EXPECT_EQ(object("wedge")->sprite, nullptr);
    ASSERT_NE(registry->getSpriteSheet("blocks"), nullptr);
    EXPECT_EQ(object("box")->texture, registry->getSpriteSheet("blocks")->getImage());
    // The comparison above would also hold if the sheet had no image.
    EXPECT_NE(object("box")->texture, nullptr);
    EXPECT_EQ(object("ball")->texture, nullptr);
}

TEST_F(PhysicsRegistryHost, WithoutAnAudioOutputTheRollingSoundsAreSilent)
{
    // The registry's sound calls need an output: without one the frame
    // step neither plays nor fails.
    lang::Ptr<orbalune::ResourcePort> plain = new RegistryResources(lua, registry);
    ASSERT_EQ(registry->getAudioOutput(), nullptr);
    // The qualified calls bypass the recorder's overrides; through the override this would return
    // 101, as its ids count up from 100.
    EXPECT_EQ(plain->ResourcePort::playAudio("wood_rolling", 1.0f, true, 2), -1);
    EXPECT_FALSE(plain->ResourcePort::isAudioPlaying(1));
    plain->ResourcePort::stopAudio("wood_rolling");
    plain->ResourcePort::setClipVolume(1, 0.5f);
}

