// The resource manager's bookkeeping that needs no device: texture file
// names, texture index files, the bundle index and the process-wide manager.
// Loading through a device: DefaultResourceManagerGlTest.cpp.
#include "hgr/DefaultResourceManager.h"
#include "hgr/Globals.h"
#include "io/ByteArrayInputStream.h"
#include "io/FileBundle.h"
#include "io/IOException.h"
#include "io/PathName.h"
#include "lang/Exception.h"
#include "lang/GlobalStorage.h"
#include "lang/Ptr.h"

#include "support/DebugLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// The managers here get a null device, so these tests must stay with calls that load nothing.
class DefaultResourceManagerTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The installed manager is process-wide. Without this a manager left by one test would be
        // returned by get in the next.
        hgr::Globals::cleanup();
    }

    /** Feeds an index text through getTextureResources with the folder. */
    static void readIndex(hgr::DefaultResourceManager& manager, const char* folder, const std::string& text)
    {
        io::ByteArrayInputStream in(text.data(), static_cast<int>(text.size()));
        manager.getTextureResources(io::PathName(folder), in);
    }
};

} // namespace

TEST_F(DefaultResourceManagerTest, TextureExtensionReplacesTheLastFourBytes)
{
    hgr::DefaultResourceManager manager(nullptr);
    // Before an extension is set, names pass through unchanged.
    EXPECT_EQ(lang::String("images/wood.png"), manager.getTextureSystemFilename("images/wood.png"));
    manager.replaceTextureExtension(".ntx");
    // The cut is by length and not at the dot. A name needs more than four bytes to be changed:
    // ab.c has exactly four and stays, while abc.d loses bc.d and becomes a.ntx. Short and empty
    // names come back as they are.
    const struct
    {
        const char* name;
        const char* file;
    } cases[] = {
        {"images/wood.png", "images/wood.ntx"},
        {"a.b", "a.b"},
        {"ab.c", "ab.c"},
        {"abc.d", "a.ntx"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lang::String(c.file), manager.getTextureSystemFilename(c.name)) << c.name;
    // An empty extension switches the replacement off again; it does not strip the old one.
    manager.replaceTextureExtension("");
    EXPECT_EQ(lang::String("images/wood.png"), manager.getTextureSystemFilename("images/wood.png"));
}

TEST_F(DefaultResourceManagerTest, IndexLinesRegisterFilesUnderTheirBaseNames)
{
    hgr::DefaultResourceManager manager(nullptr);
    // Carriage returns are dropped, a final line feed adds nothing, empty lines name nothing.
    readIndex(manager, "images", "a.png\r\nsub/b.png\n\n\r\nc\n");
    // Registering needs no device: the entries exist although no texture has been loaded.
    EXPECT_TRUE(manager.isTextureCached("a"));
    // The line was sub/b.png, and its folder is left out of the base name.
    EXPECT_TRUE(manager.isTextureCached("b"));
    EXPECT_TRUE(manager.isTextureCached("c"));
    // The question is reduced to a base name too, so another folder and another extension still
    // find a.
    EXPECT_TRUE(manager.isTextureCached("elsewhere/a.tga"));
    // Three line ends in a row gave two empty lines, one of them with a carriage return; neither
    // made an entry with an empty name.
    EXPECT_FALSE(manager.isTextureCached(""));
    EXPECT_FALSE(manager.isTextureCached("d.png"));

    // The last line counts without a line feed, and a later line replaces an earlier file.
    readIndex(manager, "other/", "d.png");
    // The folder was given with its slash this time, which reads just as well.
    EXPECT_TRUE(manager.isTextureCached("d"));
}

TEST_F(DefaultResourceManagerTest, IndexLinesOfMoreThan255BytesAreRefused)
{
    hgr::DefaultResourceManager manager(nullptr);
    // A line of 204 bytes, well within the limit. The base name of 200 bytes is kept whole.
    readIndex(manager, "i", std::string(200, 'x') + ".png\n");
    EXPECT_TRUE(manager.isTextureCached(std::string(200, 'x').c_str()));
    // (a joined path also has to fit io::PathName, which refuses longer ones itself)
    readIndex(manager, "i", std::string(240, 'y') + ".png");
    // 244 bytes, and no line feed at the end: the last line is measured and registered like the
    // others.
    EXPECT_TRUE(manager.isTextureCached(std::string(240, 'y').c_str()));
    // The line has 251 + 4 = 255 bytes, which the line limit still allows. It is the path with the
    // folder put in front that becomes too long.
    EXPECT_THROW(readIndex(manager, "i", std::string(251, 'y') + ".png"), io::IOException);

    // 256 bytes is the first length that the line limit refuses. The good line before it shows
    // that the message counts lines from 1.
    const std::string text = "ok.png\n" + std::string(256, 'z') + "\n";
    io::ByteArrayInputStream in(text.data(), static_cast<int>(text.size()));
    try
    {
        manager.getTextureResources(io::PathName("i"), in);
        ADD_FAILURE() << "no exception";
    }
    catch (const io::IOException& e)
    {
        // The stream's own description stands where a file name would, since the reader knows
        // nothing else about its source.
        EXPECT_EQ("Line 2 of texture index ByteArrayInputStream is longer than 255 bytes",
                  std::string(e.getMessage().format().c_str()));
    }
}

TEST_F(DefaultResourceManagerTest, BundleEntriesInThePathsFolderRegisterTheFirstOfEachBaseName)
{
    // Three entries lie under images, one of them in a subfolder, and one lies outside. Two of
    // them share the base name x.
    io::FileBundle bundle;
    bundle.addFile("images/x.png", "b0.dat", 0, 10);
    bundle.addFile("images/sub/x.png", "b0.dat", 10, 10);
    bundle.addFile("images/y.tga", "b0.dat", 20, 10);
    bundle.addFile("sounds/z.wav", "b1.dat", 0, 10);
    // The two files of base name x in the bundle's order: the first is kept.
    std::vector<std::string> xs;
    // The bundle decides its own order, so it is read here rather than taken from the order of the
    // addFile calls.
    for (io::FileBundle::Iterator it = bundle.begin(); it != bundle.end(); ++it)
    {
        const std::string name = it.key().c_str();
        if (name.find("/x.png") != std::string::npos)
            xs.push_back(name);
    }
    // An assertion that ends the test, because xs[0] and xs[1] are used below.
    ASSERT_EQ(2u, xs.size());

    hgr::DefaultResourceManager manager(nullptr);
    // Has to exist before the index is read in order to catch the warning.
    testsupport::DebugLines printed({"Warning: "});
    manager.getTextureResourcesFromBundleIndex("images/list.txt", &bundle);
    EXPECT_TRUE(manager.isTextureCached("x"));
    EXPECT_TRUE(manager.isTextureCached("y"));
    // The folder of the list path limits what is registered, and sounds/z.wav is not below images.
    EXPECT_FALSE(manager.isTextureCached("z"));
    // Exactly one line: x clashes once and y not at all. Taking the lines also empties the
    // collection, so the check at the end sees only what the second manager prints.
    EXPECT_EQ(std::vector<std::string>{"Warning: Ambiguous texture files? \"" + xs[0] + "\" (cached) and \"" + xs[1] +
                                       "\" (ignored)\n"},
              printed.take());

    // No bundle: nothing registered, nothing printed.
    hgr::DefaultResourceManager empty(nullptr);
    empty.getTextureResourcesFromBundleIndex("images/list.txt", nullptr);
    EXPECT_FALSE(empty.isTextureCached("x"));
    EXPECT_FALSE(empty.isTextureCached("y"));
    EXPECT_TRUE(printed.lines().empty());
}

TEST_F(DefaultResourceManagerTest, GetCreatesOneManagerUntilTheGlobalsAreCleanedUp)
{
    hgr::ResourceManager* first = hgr::DefaultResourceManager::get(nullptr);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, hgr::DefaultResourceManager::get(nullptr));
    // The manager is kept in the globals, which get creates along with it when there are none yet.
    EXPECT_EQ(first, lang::GlobalStorage::sm_instance.m_hgrGlobals->m_defaultResourceManager.ptr());
    // The globals hold the only reference. The caller of get receives a plain pointer and must not
    // release it.
    EXPECT_EQ(1, first->referenceCount());

    hgr::Globals::cleanup();
    EXPECT_EQ(nullptr, lang::GlobalStorage::sm_instance.m_hgrGlobals);
    // Both the globals and the manager are made anew. The address is not compared with first,
    // since freed memory may be handed out again.
    hgr::ResourceManager* second = hgr::DefaultResourceManager::get(nullptr);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(1, second->referenceCount());
}

TEST_F(DefaultResourceManagerTest, SetReplacesTheInstalledManager)
{
    // As the entry layer does: it keeps a reference of its own, then installs it.
    lang::Ptr<hgr::DefaultResourceManager> held = new hgr::DefaultResourceManager(nullptr);
    hgr::DefaultResourceManager::set(held);
    // One reference is held, the other belongs to the globals.
    EXPECT_EQ(2, held->referenceCount());
    EXPECT_EQ(held.ptr(), hgr::DefaultResourceManager::get(nullptr));

    lang::Ptr<hgr::DefaultResourceManager> other = new hgr::DefaultResourceManager(nullptr);
    hgr::DefaultResourceManager::set(other);
    // Installing another manager drops the globals' reference to the old one, which survives only
    // because held still refers to it.
    EXPECT_EQ(1, held->referenceCount());
    EXPECT_EQ(other.ptr(), hgr::DefaultResourceManager::get(nullptr));

    hgr::Globals::cleanup();
    // Cleaning up gives back the globals' reference and leaves the caller's alone.
    EXPECT_EQ(1, other->referenceCount());
}

#if !__has_include("hgr/ParticleSystem.h")
// Compiled only where the particle system header cannot be found; there the call must throw
// instead of returning null.
TEST_F(DefaultResourceManagerTest, ParticleSystemsNeedTheParticleLayer)
{
    hgr::DefaultResourceManager manager(nullptr);
    EXPECT_THROW(manager.getParticleSystem("fx/smoke.prs", "images", "shaders"), lang::Exception);
}
#endif
