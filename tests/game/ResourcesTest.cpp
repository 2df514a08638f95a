/*
 * Loads hand-built files from memory into a game::Resources registry that has no device and checks
 * the lookups, measurements and error messages that follow. A test stores bytes in source.files
 * under the full path, asks the registry to create the resource by its relative name, and then
 * finds it by the key that keyOf derives from that name. Sprites and composites are also found by
 * their own names through a shared index, so the order of loads and releases decides what a name
 * yields. The failure helper turns an exception into its message, which lets errors be compared as
 * plain strings.
 */
#include "ResourceFiles.h"

#include "game/Resources.h"
#include "io/IOException.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace
{

using namespace gametest;
using packer::CHUNK_COMP;
using packer::CHUNK_FONT;
using packer::CHUNK_LDAT;
using packer::CHUNK_LIDS;
using packer::CHUNK_SPRT;
using packer::CHUNK_TXGP;

// Each sheet names the image s.png, which no test puts into the memory source. Only the records
// matter here: a sprite's name, its rectangle and its pivot, in that order, so {"p", 0, 0, 100,
// 40, 30, 10} is 100 wide with its pivot at x 30.
Bytes sheetFile(const std::vector<SpriteRecord>& sprites)
{
    return withHeader(chunk(CHUNK_SPRT, 1, sheetBody("s.png", sprites)));
}

// The font has the single glyph 'A', whose height is the sum of both arguments. The expected font
// height is therefore ascent + descent, for example 20 + 6 = 26.
Bytes fontFile(int ascent, int descent)
{
    return withHeader(chunk(CHUNK_FONT, 1, fontBody("f.png", 3, 2, {{'A', 0, 0, 5, ascent + descent, ascent}})));
}

/** A registry without a device, reading from memory under the base folder "data". */
class ResourcesTest :
    public ::testing::Test
{
protected:
    // The registry keeps the address of this source, so the source must be declared before it:
    // members are destroyed in reverse order, and the registry then goes first.
    MemorySource source;
    game::Resources res{nullptr};

    ResourcesTest()
    {
        res.setSource(&source);
        // The base folder is put in front of each name, so "a/menu.spr" is looked up as
        // "data/a/menu.spr". Keys in source.files need that prefix, while names passed to the
        // registry must not have it.
        res.setPath("data");
    }
};

// A fresh registry: locale, no font, the wide clip rectangle, keys.
TEST_F(ResourcesTest, FreshStateAndKeys)
{
    // A second registry is needed because the constructor has already given the fixture's own one
    // a source and a path.
    game::Resources fresh(nullptr);
    EXPECT_EQ(std::string(fresh.getLocale().c_str()), "en_EN");
    EXPECT_EQ(fresh.getFont(), nullptr);
    EXPECT_EQ(fresh.getClipRect().left(), -10000);
    EXPECT_EQ(fresh.getClipRect().top(), -10000);
    EXPECT_EQ(fresh.getClipRect().right(), 10000);
    EXPECT_EQ(fresh.getClipRect().bottom(), 10000);
    // The key drops both folder and extension, and a bare name passes through unchanged. This is
    // why the release functions below accept a file name as well as a key.
    EXPECT_EQ(std::string(game::Resources::keyOf("ui/menu.spr").c_str()), "menu");
    EXPECT_EQ(std::string(game::Resources::keyOf("menu").c_str()), "menu");
    EXPECT_EQ(std::string(res.fullPath("a/menu.spr").c_str()), "data/a/menu.spr");
    // Backslashes count as separators and ".." cancels the folder before it, so a\..\menu.spr
    // loses its "a" before the base folder is added.
    EXPECT_EQ(std::string(res.fullPath("a\\..\\menu.spr").c_str()), "data/menu.spr");
}

// Loading once, reloading, the index's last-loaded rule and what a release
// removes from it.
TEST_F(ResourcesTest, SheetsAndTheIndex)
{
    // Both sheets hold a "button", with widths 10 and 30, so the measured width tells which sheet
    // the index points to. "menuOnly" exists only in this first version of the file and shows
    // whether a reload clears old names.
    source.files["data/a/menu.spr"] = sheetFile({{"button", 0, 0, 10, 20, 1, 2}, {"menuOnly", 0, 0, 3, 3, 0, 0}});
    source.files["data/b/other.spr"] = sheetFile({{"button", 0, 0, 30, 40, 3, 4}});
    game::SpriteSheet* first = res.createSpriteSheet("a/menu.spr", false);
    // With false as the second argument a loaded sheet is returned as it is: the same pointer
    // comes back and the read count stays at 1.
    EXPECT_EQ(res.createSpriteSheet("a/menu.spr", false), first);
    EXPECT_EQ(source.reads, 1);
    EXPECT_EQ(res.getSpriteWidth("button"), 10);

    res.createSpriteSheet("b/other.spr", false);
    EXPECT_EQ(res.getSpriteWidth("button"), 30);
    EXPECT_EQ(res.findSpriteSheet("button"), res.getSpriteSheet("other"));

    // Replacing the bytes under the same path stands for a file that changed on disk. The registry
    // notices it only because the next call asks for a reload.
    source.files["data/a/menu.spr"] = sheetFile({{"button", 0, 0, 11, 21, 1, 2}, {"fresh", 0, 0, 1, 1, 0, 0}});
    game::SpriteSheet* second = res.createSpriteSheet("a/menu.spr", true);
    // The three reads are menu, other and menu again; the repeated call without reload added none.
    EXPECT_EQ(source.reads, 3);
    // Only the addresses are compared. Nothing reads through the first pointer after the reload
    // has replaced that sheet.
    EXPECT_NE(second, first);
    // The reload makes menu the sheet loaded last, so "button" moves back to it from the other
    // sheet: 10, then 30, now 11.
    EXPECT_EQ(res.getSpriteWidth("button"), 11);
    // A name that the new version no longer holds leaves the index, and measuring an unknown name
    // gives 0 instead of throwing.
    EXPECT_EQ(res.getSpriteWidth("menuOnly"), 0);
    EXPECT_EQ(res.getSpriteWidth("fresh"), 1);

    // The folder differs from the one used for loading, but the key is "menu" in both cases, so
    // this releases the sheet from a/menu.spr.
    res.releaseSpriteSheet("x/menu.spr");
    EXPECT_EQ(res.getSpriteSheet("menu"), nullptr);
    // the name goes although the other sheet still holds it
    EXPECT_EQ(res.getSpriteEntry("button").kind, 0);
    EXPECT_EQ(res.getSpriteWidth("button"), 0);
    // The other sheet is intact and still answers when asked directly; only the lookup by name
    // through the registry has lost "button".
    EXPECT_EQ(res.getSpriteSheet("other")->getSprite("button")->getWidth(), 30);
    // Releasing an unknown key does nothing; an exception here would fail the test.
    res.releaseSpriteSheet("never");

    source.files["data/broken.spr"] = Bytes{0x56, 0x55, 0x4D, 0x49, 0x7F, 0, 0, 0};
    EXPECT_EQ(failure([&] { res.createSpriteSheet("broken.spr", false); }), "Malformed VUMI file: data/broken.spr");
    // A load that throws leaves no half-built sheet behind under its key.
    EXPECT_EQ(res.getSpriteSheet("broken"), nullptr);
    EXPECT_EQ(failure([&] { res.createSpriteSheet("missing.spr", false); }), "Failed to open data/missing.spr");
}

// Composites are indexed, measured, provided only as composites, and keep
// their parts when the sheet goes.
TEST_F(ResourcesTest, Composites)
{
    source.files["data/parts.spr"] = sheetFile({{"p", 0, 0, 100, 40, 30, 10}});
    source.files["data/c.cmp"] = withHeader(chunk(CHUNK_COMP, 1, compoBody({{"combo", {{"p", 0, 0}}}})));
    // The parts of a composite are looked up by name while the composite is loading, so the sheet
    // that holds them has to be loaded first. The same call succeeds once parts.spr is there.
    EXPECT_EQ(failure([&] { res.createCompoSpriteSet("c.cmp", false); }), "Sprite \"p\" not loaded while loading data/c.cmp");
    res.createSpriteSheet("parts.spr", false);
    res.createCompoSpriteSet("c.cmp", false);
    EXPECT_EQ(res.getSprite("combo"), nullptr);
    ASSERT_NE(res.getCompoSprite("combo"), nullptr);
    // The only part sits at offset (0, 0), so the composite has the part's own measurements: width
    // 100 and pivot x 30.
    EXPECT_EQ(res.getSpriteWidth("combo"), 100);
    EXPECT_EQ(res.getSpritePivotX("combo"), 30);
    EXPECT_EQ(res.findCompoSpriteSet("combo"), res.getCompoSpriteSet("c"));
    EXPECT_EQ(res.findSpriteSheet("combo"), nullptr);

    res.releaseSpriteSheet("parts");
    const game::CompoSprite* combo = res.getCompoSprite("combo");
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->getSpriteEntry(0).sprite->getWidth(), 100);
    // There is no expectation on this call: drawing without a device has to return without
    // throwing or crashing, even though the part's sheet has been released.
    res.drawSprite("combo", 0, 0, game::Anchor());

    res.releaseCompoSpriteSet("c.cmp");
    EXPECT_EQ(res.getSpriteEntry("combo").kind, 0);
}

// Fonts: choosing, measuring, reloading the current one, releasing it.
TEST_F(ResourcesTest, Fonts)
{
    source.files["data/big.fnt"] = fontFile(20, 6);
    // The font file is already in the source but no font has been created or chosen, so each of
    // these calls must fail with its own message.
    EXPECT_EQ(failure([&] { res.getFontHeight(); }), "No font is set while trying to get font height!");
    EXPECT_EQ(failure([&] { res.getFontTracking(); }), "No font is set while trying to get font tracking");
    EXPECT_EQ(failure([&] { res.getFontLeading(); }), "No font is set while trying to get font leading");
    EXPECT_EQ(failure([&] { res.getFontMaxDescending(); }), "No font is set while trying to get font max descending");
    EXPECT_EQ(failure([&] { res.getFontMaxAscending(); }), "No font is set while trying to get font max ascending");
    EXPECT_EQ(failure([&] { res.getStringWidth("A", 0, 1); }), "No font is set while trying to get string width");
    EXPECT_EQ(failure([&] { res.drawString("", "A", 0, 0, game::Anchor()); }),
              "No font is set while trying to draw string");
    res.createBitmapFont("big.fnt", false);
    // Choosing an unknown font is not an error; the current font simply stays null.
    res.useFont("nothing");
    EXPECT_EQ(res.getFont(), nullptr);
    res.useFont("big");
    EXPECT_EQ(res.getFontHeight(), 26);
    EXPECT_EQ(std::string(res.getFontName().c_str()), "big");

    source.files["data/big.fnt"] = fontFile(30, 1);
    // Reloading the current font also replaces it as the current one: the height goes from 26 to
    // 30 + 1 = 31 without another useFont call.
    res.createBitmapFont("big.fnt", true);
    EXPECT_EQ(res.getFontHeight(), 31);
    EXPECT_EQ(std::string(res.getFontName().c_str()), "big");

    // Releasing the current font clears the font and its name together, so later drawing reports a
    // missing font instead of using a dead pointer.
    res.releaseFont("big");
    EXPECT_EQ(res.getFont(), nullptr);
    EXPECT_EQ(std::string(res.getFontName().c_str()), "");
    EXPECT_EQ(failure([&] { res.drawString("", "A", 0, 0, game::Anchor()); }),
              "No font is set while trying to draw string");
    // After the release the font must be created and chosen again. With a font in place, the
    // failure below can come only from the digit count of 10.
    res.createBitmapFont("big.fnt", false);
    res.useFont("big");
    EXPECT_EQ(failure([&] { res.drawNumber(1.0f, 10, 0, 0, game::Anchor()); }),
              "drawNumber supports only digits up to 9, trying to use 10");
}

// Texts: the id itself without a set, the current locale's text with one.
TEST_F(ResourcesTest, Texts)
{
    // The text chunks follow the order of the locale list: the first belongs to en_EN and the
    // second to de_DE.
    source.files["data/loc/texts.loc"] = withHeader(textChunk({packer::frame(CHUNK_LDAT, stringList({"en_EN", "de_DE"})),
                                                               packer::frame(CHUNK_LIDS, stringList({"hi"})),
                                                               packer::frame(CHUNK_TXGP, strings({"Hello"})),
                                                               packer::frame(CHUNK_TXGP, strings({"Hallo"}))}));
    EXPECT_EQ(std::string(res.getString("texts", "hi").c_str()), "hi");
    res.createTextGroupSet("loc/texts.loc", false);
    // Creating the set makes its locales known but loads no texts. Until loadLocale has run, a
    // lookup throws, whereas without any set it returned the id.
    EXPECT_EQ(failure([&] { res.getString("texts", "hi"); }),
              "Trying to get TextGroup for language which is not loaded. Language: \"en_EN\"");
    res.loadLocale("texts", "en_EN");
    EXPECT_EQ(std::string(res.getString("texts", "hi").c_str()), "Hello");
    EXPECT_EQ(std::string(res.getString("texts", "other").c_str()), "other");
    // The current locale is changed first and its texts are loaded second; the lookup comes after
    // both steps, as it needs the group of the current locale.
    res.useLocale("de_DE");
    res.loadLocale("texts", "de_DE");
    EXPECT_EQ(std::string(res.getString("texts", "hi").c_str()), "Hallo");
    // An unknown set name is ignored, with no exception.
    res.loadLocale("nothing", "de_DE");

    source.files["data/bad.loc"] = Bytes{1, 2};
    // The failure helper returns "(no exception)" when nothing was thrown, so this accepts an
    // exception with any message.
    EXPECT_NE(failure([&] { res.createTextGroupSet("bad.loc", false); }), "(no exception)");
    // Unlike a sprite sheet, a text set whose file cannot be read stays registered, with an empty
    // locale list.
    ASSERT_NE(res.getTextGroupSet("bad"), nullptr);
    EXPECT_EQ(res.getTextGroupSet("bad")->getLocales().size(), 0);
    res.releaseTextGroupSet("loc/texts.loc");
    EXPECT_EQ(std::string(res.getString("texts", "hi").c_str()), "hi");
}

// The load queue keeps one entry per file name (per clip name for sounds).
TEST_F(ResourcesTest, LoadQueue)
{
    source.files["data/q.spr"] = sheetFile({{"queued", 0, 0, 4, 4, 0, 0}});
    source.files["data/q.fnt"] = fontFile(2, 1);
    res.queueCreateSpriteSheet("q.spr");
    res.queueCreateBitmapFont("q.spr");
    res.queueCreateBitmapFont("q.fnt");
    res.queueCreateSystemFont("sys");
    // Four requests give three entries: the font request for q.spr is dropped because that file
    // name is already queued, even though the first request was for a sheet.
    EXPECT_EQ(res.queueSize(), 3);
    // One call handles one entry, starting with the oldest. That is the sheet, so "queued" can be
    // measured while both fonts are still waiting.
    res.loadQueued();
    EXPECT_EQ(res.queueSize(), 2);
    EXPECT_EQ(res.getSpriteWidth("queued"), 4);
    // This also works off the system font entry, which must not throw although there is no device.
    res.loadAllQueued();
    EXPECT_EQ(res.queueSize(), 0);
    res.useFont("q");
    EXPECT_EQ(res.getFontHeight(), 3);

    // sounds are told apart by their clip names, and need the audio output
    res.queueCreateAudio("a.wav", "click");
    res.queueCreateAudio("b.wav", "click");
    res.queueCreateAudio("a.wav", "other");
    // The second "click" is dropped despite its different file, while a.wav counts twice because
    // its clip names differ.
    EXPECT_EQ(res.queueSize(), 2);
    EXPECT_EQ(failure([&] { res.loadQueued(); }), "Trying to create audio but no audio output has been created");
    // An entry leaves the queue even when loading it throws, so the count falls from 2 to 1 and a
    // failing entry cannot block those behind it.
    EXPECT_EQ(res.queueSize(), 1);
}

// Without an audio output or input: what fails, what does nothing.
TEST_F(ResourcesTest, SoundWithoutOutput)
{
    EXPECT_EQ(res.getAudioOutput(), nullptr);
    // Queries and the calls that stop a whole output or input are quiet without one. The volume
    // reads as 0 and setting it is ignored.
    EXPECT_EQ(res.getMasterVolume(), 0.0f);
    res.setMasterVolume(0.5f);
    res.stopAudioOutput();
    res.stopAudioInput();
    EXPECT_FALSE(res.isAudioPlaying("x"));
    EXPECT_FALSE(res.isAudioPlaying(0));
    // The calls are wrapped in lambdas so that each runs inside failure(), one at a time, and is
    // compared with its own message.
    const std::pair<std::function<void()>, const char*> cases[] = {
        {[&] { res.createAudio("a.wav", "a", true); }, "Trying to create audio but no audio output has been created"},
        {[&] { res.createAudio("a", nullptr, 0, audio::AudioConfiguration(1, 16, 22050)); },
         "Trying to create audio but no audio output has been created"},
        {[&] { res.createCompositeAudio("c", lang::Array<lang::Ptr<audio::AudioClip>>()); },
         "Trying to create audio but no audio output has been created"},
        {[&] { res.playAudio("a", 1, false, 0); }, "Trying to play audio clip but no audio output has been created"},
        {[&] { res.stopAudio("a"); }, "Trying to stop audio clip but no audio output has been created"},
        {[&] { res.stopAllAudio(); }, "Trying to stop all audio clips but no audio output has been created"},
        {[&] { res.pauseAllAudio(); }, "Trying to pause all audio clips but no audio output has been created"},
        {[&] { res.resumeAllAudio(); }, "Trying to resume all audio clips but no audio output has been created"},
        {[&] { res.startAudioOutput(); }, "Trying to start audio output but no audio output has been created"},
        {[&] { res.startAudioInput(); }, "Trying to start audio input but no audio input has been created"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failure(c.first), c.second);
}

} // namespace
