// The resource manager over a real rendering device: texture loading,
// caching and the base-name fallback, releasing unused textures, shaders
// and cube textures. The device reads its texture files from memory
// instead of through the Java side.
#include "img/ImageFiles.h"

#include "gr/EGL_Context.h"
#include "gr/EGL_TextureFile.h"
#include "gr/EGL_createShaders.h"
#include "gr/Shader.h"
#include "gr/Texture.h"
#include "gr_formats/GraphicsException.h"
#include "hgr/DefaultResourceManager.h"
#include "hgr/Globals.h"
#include "io/ByteArrayInputStream.h"
#include "io/FileBundle.h"
#include "io/FileFormat.h"
#include "io/IOException.h"
#include "io/PathName.h"
#include "lang/Format.h"
#include "lang/Ptr.h"
#include "lang/throwError.h"

#include "support/GlFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{

using gr::SurfaceFormat;

/** The GLES device with its files in memory; every texture load is recorded. */
class MemoryFileDevice : public gr::EGL_Context
{
public:
    // Sizes the device like the surface the fixture gives it and passes no Java object, so nothing
    // here may go through the Java side.
    MemoryFileDevice(int width, int height) :
        gr::EGL_Context(width, height, ORIENTATION_0, nullptr)
    {
        // The shader test looks up sprite-alpha by name, so the shaders are made before any
        // manager gets hold of the device.
        gr::createShaders(this);
    }

    using gr::EGL_Context::createTexture;

    // Serves a texture from the files map. Overriding one overload hides the others of the base
    // class, which the using declaration above brings back into view.
    gr::Texture* createTexture(const lang::String& fileName) override
    {
        // Recorded before the lookup, so that failed attempts show up in loads too; the fallback
        // tests count on that.
        loads.push_back(fileName.c_str());
        const auto file = files.find(fileName.c_str());
        if (file == files.end())
            lang::throwError(io::IOException(lang::Format("Failed to open {0}", fileName)));
        io::ByteArrayInputStream in(file->second.data(), static_cast<int>(file->second.size()));
        // The format is guessed from the name and not from the bytes, so TGA bytes under an .ntx
        // name are read as NTX and refused.
        return gr::EGL_loadTexture(this, &in, io::guessFileFormat(fileName), fileName);
    }

    // File contents under the exact name the manager asks for; no folder or extension is matched
    // loosely here.
    std::map<std::string, imgtest::Bytes> files;
    // Names in the order they were asked for, repeats included. Tests clear it to look at one
    // later step alone.
    std::vector<std::string> loads;
};

/** A top-down 32-bit TGA of one colour. */
imgtest::Bytes solidTga(int width, int height, unsigned argb)
{
    const imgtest::TgaSpec spec{width, height, 32, 2, true, 0, 0, 0, 0};
    imgtest::Bytes row;
    // One row is built and then repeated for the whole height: a 4 by 2 image gets a row of four
    // pixels, 16 bytes, twice.
    for (int x = 0; x < width; ++x)
        imgtest::put32(row, argb);
    return imgtest::writeTga(spec, std::vector<imgtest::Bytes>(static_cast<size_t>(height), row));
}

class DefaultResourceManagerGlTest : public GlFixture
{
protected:
    // The manager is built from the device, which works because device is declared first and
    // members are initialised in order of declaration.
    DefaultResourceManagerGlTest() :
        device(new MemoryFileDevice(width(), height())),
        manager(new hgr::DefaultResourceManager(device))
    {
        device->files["images/wood.tga"] = solidTga(4, 2, 0xFF336699);
    }

    // Runs before the destructor of GlFixture, so managers, textures and device are let go while
    // the fixture's base part still exists.
    ~DefaultResourceManagerGlTest() override
    {
        // A manager installed in the globals may hold the device and its textures, so it goes
        // first, then the fixture's own manager, and the device last.
        hgr::Globals::cleanup();
        manager = nullptr;
        device = nullptr;
    }

    lang::Ptr<MemoryFileDevice> device;
    lang::Ptr<hgr::DefaultResourceManager> manager;
};

} // namespace

TEST_F(DefaultResourceManagerGlTest, ATextureIsLoadedOnceAndShared)
{
    // The returned pointer is plain and adds no reference: the count of 1 below is the manager's
    // own.
    gr::Texture* first = manager->getTexture("images/wood.tga");
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(4, first->width());
    EXPECT_EQ(2, first->height());
    EXPECT_EQ(lang::String("images/wood.tga"), first->getName());
    EXPECT_EQ(first, manager->getTexture("images/wood.tga"));
    EXPECT_EQ(std::vector<std::string>{"images/wood.tga"}, device->loads);
    EXPECT_EQ(1, first->referenceCount());
    EXPECT_TRUE(manager->isTextureCached("images/wood.tga"));
}

TEST_F(DefaultResourceManagerGlTest, TheExtensionNamesTheFileThatIsLoaded)
{
    // Only the .ntx name is new; the fixture's images/wood.tga must not be picked up, as no index
    // has registered it under its base name.
    device->files["images/wood.ntx"] = solidTga(2, 2, 0xFF000000);
    // From here the last four bytes of a requested name are swapped, so images/wood.png is looked
    // for as images/wood.ntx.
    manager->replaceTextureExtension(".ntx");
    // (the bytes are a TGA; the kind follows the name, so the load fails as an NTX)
    EXPECT_THROW(manager->getTexture("images/wood.png"), io::IOException);
    // Two attempts at the same file: the first fails, no file is registered for wood, and so the
    // name is tried once more before the exception gets out.
    EXPECT_EQ((std::vector<std::string>{"images/wood.ntx", "images/wood.ntx"}), device->loads);
}

TEST_F(DefaultResourceManagerGlTest, AMissingNameFallsBackToTheFileRegisteredForItsBaseName)
{
    const std::string index = "wood.tga\n";
    io::ByteArrayInputStream in(index.data(), static_cast<int>(index.size()));
    // The index line is joined to the folder, which registers images/wood.tga under the base name
    // wood. Nothing is loaded yet, as the list of loads below shows.
    manager->getTextureResources(io::PathName("images"), in);

    gr::Texture* texture = manager->getTexture("missing/wood.png");
    ASSERT_NE(nullptr, texture);
    // The texture keeps the name of the file it came from, not the one that was asked for.
    EXPECT_EQ(lang::String("images/wood.tga"), texture->getName());
    EXPECT_EQ((std::vector<std::string>{"missing/wood.png", "images/wood.tga"}), device->loads);
    EXPECT_TRUE(manager->isTextureCached("missing/wood.png"));

    // The requested name's own entry stays empty: it is tried again, then the base name serves.
    device->loads.clear();
    EXPECT_EQ(texture, manager->getTexture("missing/wood.png"));
    // Only the missing name reaches the device again; images/wood.tga is already loaded and is
    // handed out without another load.
    EXPECT_EQ(std::vector<std::string>{"missing/wood.png"}, device->loads);
    // Folder and extension play no part in the fallback, so a third spelling ends at the same
    // texture.
    EXPECT_EQ(texture, manager->getTexture("other/wood.bmp"));
}

TEST_F(DefaultResourceManagerGlTest, WithoutARegisteredFileTheNameIsTriedAgainAndItsFailurePassesOn)
{
    try
    {
        manager->getTexture("missing/stone.png");
        ADD_FAILURE() << "no exception";
    }
    catch (const io::IOException& e)
    {
        EXPECT_EQ("Failed to open missing/stone.png", std::string(e.getMessage().format().c_str()));
    }
    EXPECT_EQ((std::vector<std::string>{"missing/stone.png", "missing/stone.png"}), device->loads);
    // The failed request leaves an entry under the base name. So isTextureCached tells that an
    // entry exists, not that a texture is loaded.
    EXPECT_TRUE(manager->isTextureCached("stone"));
}

TEST_F(DefaultResourceManagerGlTest, CorruptTextureFilesFallBackAndThenFail)
{
    imgtest::Bytes damaged = solidTga(4, 2, 0xFF336699);
    // The header still announces 4 by 2 pixels, but the data now ends three bytes early.
    damaged.resize(damaged.size() - 3);
    device->files["images/broken.tga"] = damaged;
    EXPECT_THROW(manager->getTexture("images/broken.tga"), io::IOException);
    // A damaged file is treated like a missing one: one failed load, then the second try under the
    // same name because nothing is registered for broken.
    EXPECT_EQ(2u, device->loads.size());
}

TEST_F(DefaultResourceManagerGlTest, BundleEntriesServeTheFallbackInTheBundlesOrder)
{
    io::FileBundle bundle;
    bundle.addFile("images/x.tga", "b0.dat", 0, 10);
    bundle.addFile("images/sub/x.tga", "b0.dat", 10, 10);
    device->files["images/x.tga"] = solidTga(1, 1, 0xFF111111);
    device->files["images/sub/x.tga"] = solidTga(2, 1, 0xFF222222);
    // The test takes the first name from the bundle's own iteration instead of assuming that
    // entries come back in the order they were added.
    std::string first;
    for (io::FileBundle::Iterator it = bundle.begin(); it != bundle.end(); ++it)
    {
        if (first.empty())
            first = it.key().c_str();
    }

    // Only the folder of this path matters; images/list.txt itself is not among the device's
    // files.
    manager->getTextureResourcesFromBundleIndex("images/list.txt", &bundle);
    gr::Texture* texture = manager->getTexture("nowhere/x.png");
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(lang::String(first.c_str()), texture->getName());
}

TEST_F(DefaultResourceManagerGlTest, ReleasingFreesOnlyTexturesNothingElseHolds)
{
    device->files["images/big.tga"] = solidTga(256, 256, 0x80FF0000);
    gr::Texture* big = manager->getTexture("images/big.tga");
    ASSERT_NE(nullptr, big);
    // The byte count expected below rests on four bytes a pixel, so the format is checked first.
    EXPECT_EQ(32, big->format().bitsPerPixel());
    {
        // A second reference beside the manager's. With a count of 2 the texture is in use, and
        // releasing reports 0 bytes.
        lang::Ptr<gr::Texture> sprite = big;
        EXPECT_EQ(0, manager->releaseUnusedTextures());
        EXPECT_EQ(2, big->referenceCount());
    }
    // Now the manager's reference is the last one. The result is the number of bytes freed, 256 *
    // 256 * 4 = 262144, and big must not be used after this line.
    EXPECT_EQ(256 * 256 * 4, manager->releaseUnusedTextures());
    EXPECT_EQ(0, manager->releaseUnusedTextures());
    // The entry stays; asking again loads the file again.
    EXPECT_TRUE(manager->isTextureCached("images/big.tga"));
    device->loads.clear();
    EXPECT_NE(nullptr, manager->getTexture("images/big.tga"));
    EXPECT_EQ(std::vector<std::string>{"images/big.tga"}, device->loads);
}

TEST_F(DefaultResourceManagerGlTest, ShadersComeFromTheDeviceEachTimeAndCubeTexturesAreRefused)
{
    // Folder and extension are ignored for shaders as well: both spellings find sprite-alpha. Each
    // call gives a separate object, so the test holds the results in pointers of its own.
    lang::Ptr<gr::Shader> a = manager->getShader("shaders/sprite-alpha.fx", 0);
    lang::Ptr<gr::Shader> b = manager->getShader("sprite-alpha", 0);
    ASSERT_NE(nullptr, a.ptr());
    ASSERT_NE(nullptr, b.ptr());
    EXPECT_NE(a.ptr(), b.ptr());
    EXPECT_THROW(manager->getShader("no-such-shader", 0), gr::GraphicsException);

    // Asked twice, to show that the first refusal leaves nothing behind that would change the
    // second answer.
    for (int i = 0; i < 2; ++i)
    {
        try
        {
            manager->getCubeTexture("images/sky.dds");
            ADD_FAILURE() << "no exception";
        }
        catch (const gr::GraphicsException& e)
        {
            EXPECT_EQ("Cube textures not supported", std::string(e.getMessage().format().c_str()));
        }
    }
}

TEST_F(DefaultResourceManagerGlTest, CleaningUpTheGlobalsReleasesTheManagerAndItsTexturesBeforeTheDevice)
{
    hgr::DefaultResourceManager::set(manager);
    gr::Texture* texture = manager->getTexture("images/wood.tga");
    lang::Ptr<gr::Texture> held = texture;
    // Leaves the globals with the only reference to the manager, so that cleaning them up deletes
    // it.
    manager = nullptr;
    // One reference is the manager's cache, the other is held.
    EXPECT_EQ(2, held->referenceCount());
    // Only the difference is compared, since the fixture and others may hold the device too.
    const int deviceRefs = device->referenceCount();
    hgr::Globals::cleanup();
    // The cache has let go, yet the texture lives on through held, which is destroyed at the end
    // of the test body and so before the fixture drops the device.
    EXPECT_EQ(1, held->referenceCount());
    EXPECT_EQ(deviceRefs - 1, device->referenceCount());
}
