/*
 * Drives the script interface "res" from Lua code and checks returned values, drawn pixels and
 * exact error texts. SetUp() writes sample files to a folder served by a Java test activity, opens
 * a 64 by 64 GL device, and builds the interpreter and "res" on top. eval() turns each snippet
 * into one string. Small C functions registered as Lua globals let a snippet clear, present and
 * measure the screen, count file reads and see the clip rectangle; they reach the running fixture
 * through s_current. The last test bypasses Lua and asks the resource registry for its sound data.
 */
#include "PackedSamples.h"
#include "ResourceFiles.h"

#include "game/LuaResources.h"
#include "gr/EGL_Context.h"
#include "gr/RenderState2D.h"
#include "lua/LuaState.h"

#include "support/GlFixture.h"
#include "support/GlRecorder.h"
#include "support/TestJvm.h"

#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace
{

using namespace gametest;

/** A 16-bit mono WAV of the samples at rate. */
Bytes wav(const std::vector<short>& samples, int rate)
{
    // Appends the low bytes of v, lowest first, as the WAV format requires whatever the byte order
    // of the machine.
    auto le = [](Bytes& out, unsigned v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    const unsigned data = static_cast<unsigned>(samples.size() * 2);
    Bytes f = {'R', 'I', 'F', 'F'};
    // The RIFF size leaves out the first 8 bytes: 36 header bytes follow, then the samples. For
    // 2000 samples this is 36 + 4000 = 4036, in a file of 4044 bytes.
    le(f, 36 + data, 4);
    f.insert(f.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    le(f, 16, 4);
    le(f, 1, 2);
    le(f, 1, 2);
    le(f, static_cast<unsigned>(rate), 4);
    // Bytes per second: one channel of two bytes per sample.
    le(f, static_cast<unsigned>(rate * 2), 4);
    le(f, 2, 2);
    le(f, 16, 2);
    f.insert(f.end(), {'d', 'a', 't', 'a'});
    le(f, data, 4);
    for (short s : samples)
        le(f, static_cast<unsigned short>(s), 2);
    return f;
}

/**
 * Defines the stand-in audio track class into the test JVM's system class
 * loader (once per process), where the native output finds it.
 */
void defineAudioStub(JNIEnv* env)
{
    // A class loader refuses to define the same class name twice, so the result is remembered
    // across tests. The flag is set only at the end, after every check has passed.
    static bool defined = false;
    if (defined)
        return;
    // Opened as binary because the class file must reach DefineClass unchanged.
    std::ifstream in(GAME_TEST_AUDIO_STUB, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    jclass loaderClass = env->FindClass("java/lang/ClassLoader");
    ASSERT_NE(loaderClass, nullptr);
    jmethodID system = env->GetStaticMethodID(loaderClass, "getSystemClassLoader", "()Ljava/lang/ClassLoader;");
    jobject loader = env->CallStaticObjectMethod(loaderClass, system);
    ASSERT_FALSE(env->ExceptionCheck());
    jclass stub = env->DefineClass("com/pelmo/vumi/AudioOutput", loader, reinterpret_cast<const jbyte*>(bytes.data()),
                                   static_cast<jsize>(bytes.size()));
    ASSERT_FALSE(env->ExceptionCheck());
    ASSERT_NE(stub, nullptr);
    // Local references would otherwise pile up until control returns to Java.
    env->DeleteLocalRef(stub);
    env->DeleteLocalRef(loader);
    env->DeleteLocalRef(loaderClass);
    defined = true;
}

/**
 * "res" in an interpreter, over a GL device and the test JVM, whose
 * TestActivity answers readFile from a folder of packer-made files.
 */
class LuaResourcesJvmTest :
    public testsupport::JvmTest
{
protected:
    // Lua calls the helpers as plain C functions without an object, so they find the fixture here.
    // It is valid from SetUp() to TearDown().
    static LuaResourcesJvmTest* s_current;

    PackedSamples samples;
    jobject activity = nullptr;
    std::unique_ptr<GlContext> gl;
    std::unique_ptr<GlRecorder> recorder;
    lang::Ptr<gr::EGL_Context> device;
    lang::Ptr<lua::LuaState> lua;
    std::unique_ptr<game::LuaResources> res;

    void SetUp() override
    {
        JvmTest::SetUp();
        s_current = this;
        samples.makeAll();
        // A font of the picture's blocks: A (red) ascends 5 and descends 2, B (green) ascends 8.
        samples.write("blocks.fnt", withHeader(chunk(packer::CHUNK_FONT, 1, fontBody("blocks.png", 12, 2, {
            {'A', 0, 0, 8, 7, 5}, {'B', 8, 0, 8, 8, 8}}))));
        // A sheet whose picture name climbs out of the data folder.
        samples.write("escape.spr", withHeader(chunk(packer::CHUNK_SPRT, 1, sheetBody("../data/blocks.png", {
            {"red", 0, 0, 8, 7, 3, 2}}))));
        // A sawtooth from -15000 to 14400 that repeats every 50 samples and stays within 16 bits.
        // At 22050 Hz it lasts about 0.09 seconds.
        std::vector<short> tone(2000);
        for (std::size_t i = 0; i < tone.size(); ++i)
            tone[i] = static_cast<short>((i % 50) * 600 - 15000);
        samples.write("tone.wav", wav(tone, 22050));
        defineAudioStub(env());
        // The order matters: the GL context must exist before the device that draws with it, and
        // the interpreter and the device before the resources that take both.
        gl.reset(new GlContext(64, 64));
        recorder.reset(new GlRecorder);
        device = gr::EGL_createContext(64, 64, gr::Context::ORIENTATION_0);
        activity = newTestActivity(samples.dir.path());
        enterRenderer(activity);
        lua = new lua::LuaState;
        res.reset(new game::LuaResources(lua, device));
        lua_State* L = lua->getState();
        lua_register(L, "clear", &clear);
        lua_register(L, "present", &present);
        lua_register(L, "box", &box);
        lua_register(L, "drawn", &drawn);
        lua_register(L, "reads", &reads);
        lua_register(L, "clip", &clip);
        // out() joins all its arguments into one text. select('#') also counts nil arguments, and
        // tostring() is needed because table.concat() rejects booleans and nil.
        run("function out(...) local t = {} for i = 1, select('#', ...) do t[i] = tostring(select(i, ...)) end "
            "return table.concat(t, ' ') end");
    }

    void TearDown() override
    {
        // Taken down in reverse: the resources go before the interpreter and the device they were
        // given, and the device before its GL context. The JVM part comes last.
        res.reset();
        lua = nullptr;
        device = nullptr;
        recorder.reset();
        gl.reset();
        s_current = nullptr;
        JvmTest::TearDown();
    }

    void run(const std::string& code)
    {
        // compile() also executes the chunk, which eval() relies on when it reads the global right
        // afterwards.
        lua->compile(code.data(), static_cast<int>(code.size()), "row", nullptr);
    }

    /** The snippet's returned value as text, or "error: " and the message (without the call stack the bridge adds). */
    std::string eval(const std::string& snippet)
    {
        try
        {
            // The function around the snippet gives it its own locals and lets it use return.
            // tostring() keeps only the first value, so rows with several results go through
            // out(). It also rejects a missing value, so a snippet without a return has to be one
            // that fails by itself.
            run("result = tostring((function() " + snippet + " end)())");
            return lua->globals()->getString("result").c_str();
        }
        catch (const lang::Exception& e)
        {
            std::string message = e.getMessage().format().c_str();
            // The call stack depends on how the snippet is wrapped, so only the message before it
            // is compared.
            const std::size_t stack = message.find("\nCall stack:");
            if (stack != std::string::npos)
                message.erase(stack);
            return "error: " + message;
        }
    }

    static std::vector<std::uint32_t> screen()
    {
        // Four bytes per pixel make rows of 256 bytes, so the pack alignment of 4 adds no padding.
        std::vector<unsigned char> rgba(64 * 64 * 4);
        ::glPixelStorei(GL_PACK_ALIGNMENT, 4);
        ::glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        std::vector<std::uint32_t> out(64 * 64);
        for (int y = 0; y < 64; ++y)
        {
            for (int x = 0; x < 64; ++x)
            {
                // GL delivers the bottom row first; taking row 63 - y makes y count downwards as
                // in the drawing calls.
                const unsigned char* p = &rgba[(static_cast<std::size_t>(63 - y) * 64 + x) * 4];
                // Packs the RGBA bytes as 0xAARRGGBB, so opaque red becomes FFFF0000, the notation
                // the rows use.
                out[static_cast<std::size_t>(y) * 64 + x] =
                    (std::uint32_t(p[3]) << 24) | (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
            }
        }
        return out;
    }

    /** The box "left top right bottom" of the pixels that match. */
    template <class F>
    static int pushBox(lua_State* L, F match)
    {
        const std::vector<std::uint32_t> all = screen();
        // -1 means nothing found yet, and it stays in all four places when no pixel matches.
        int l = -1, t = -1, r = -1, b = -1;
        for (int y = 0; y < 64; ++y)
        {
            for (int x = 0; x < 64; ++x)
            {
                if (!match(all[static_cast<std::size_t>(y) * 64 + x]))
                    continue;
                l = l < 0 || x < l ? x : l;
                t = t < 0 || y < t ? y : t;
                // Right and bottom are one past the last pixel, so a sprite 8 wide starting at 17
                // ends at 25.
                r = x + 1 > r ? x + 1 : r;
                b = y + 1 > b ? y + 1 : b;
            }
        }
        char text[64];
        std::snprintf(text, sizeof(text), "%d %d %d %d", l, t, r, b);
        lua_pushstring(L, text);
        // Tells Lua that one value was pushed.
        return 1;
    }

    static int clear(lua_State*)
    {
        // Opaque black, the same value that drawn() treats as background.
        s_current->device->clear(0xFF000000u, true, true, false);
        return 0;
    }

    static int present(lua_State*)
    {
        s_current->device->present();
        return 0;
    }

    // box(colour): the box of that exact colour, given as "FFFF0000"
    static int box(lua_State* L)
    {
        // Parsed as unsigned, since FFFF0000 does not fit a signed 32-bit number.
        const std::uint32_t colour = static_cast<std::uint32_t>(std::strtoul(lua_tostring(L, 1), nullptr, 16));
        return pushBox(L, [colour](std::uint32_t c) { return c == colour; });
    }

    // drawn(): the box of everything not black
    static int drawn(lua_State* L)
    {
        // Independent of colour, so it suits the rows that stretch a sprite or expect an empty
        // screen.
        return pushBox(L, [](std::uint32_t c) { return c != 0xFF000000u; });
    }

    static int reads(lua_State* L)
    {
        // The running total of files the activity was asked for; rows take the difference around a
        // call.
        lua_pushnumber(L, s_current->readFileCalls(s_current->activity));
        return 1;
    }

    static int clip(lua_State* L)
    {
        // Read from the device's state, so it shows the rectangle after conversion to integers.
        const gr::Rect& r = s_current->device->getRenderState2D().clip;
        char text[64];
        std::snprintf(text, sizeof(text), "%d %d %d %d", r.left(), r.top(), r.right(), r.bottom());
        lua_pushstring(L, text);
        return 1;
    }
};

LuaResourcesJvmTest* LuaResourcesJvmTest::s_current = nullptr;

// The functions of "res" driven from a script, row by row in one session:
// each snippet's result, pixels or exact error.
TEST_F(LuaResourcesJvmTest, ScriptRows)
{
    // The rows share one interpreter and one set of resources, so their order is part of the test.
    // A font, locale, sheet or audio output created in one row is still there in the next, and the
    // rows expecting "No font is set" only hold before a font is chosen or after it is released.
    struct Row
    {
        // Lua source for the body of a function; a successful one has to return a value.
        const char* snippet;
        std::string expected;
    };
    // The red sprite is 8 by 7 with pivot 3, 2, so drawing it at 20, 20 covers 17 18 25 25; TOP
    // and LEFT put its corner at 20, 20. A width without a height leaves the size alone. Only the
    // boolean true forces a reload, which costs two reads, the sheet and its picture. In the
    // composite, blue reaches from 10, -4 to 16, 2, which gives the joint box -3 -4 16 5. For "AB"
    // ending at 40, the text is 8 + 2 + 8 = 18 wide, so B starts at 32.
    const Row rows[] = {
        // without a font
        {"return res.getFontHeight()", "error: No font is set while trying to get font height!"},
        {"return res.getFontTracking()", "error: No font is set while trying to get font tracking"},
        {"return res.getFontLeading()", "error: No font is set while trying to get font leading"},
        {"return res.getFontMaxDescending()", "error: No font is set while trying to get font max descending"},
        {"return res.getFontMaxAscending()", "error: No font is set while trying to get font max ascending"},
        {"return res.getStringWidth('A')", "error: No font is set while trying to get string width"},
        {"res.drawString('', 'A', 0, 0)", "error: No font is set while trying to draw string"},
        // loading, sizes and the reload flag
        {"res.setPath('') res.createSpriteSheet('sheet.spr') return out(res.getSpriteBounds('red'))", "8 7"},
        {"return out(res.getSpritePivot('red'))", "3 2"},
        {"return out(res:getSpriteBounds('green'))", "8 8"},
        {"return out(res.getSpriteBounds('nothing'))", "0 0"},
        {"local n = reads() res.createSpriteSheet('sheet.spr', 1) return reads() - n", "0"},
        {"local n = reads() res.createSpriteSheet('sheet.spr', 'yes') return reads() - n", "0"},
        {"local n = reads() res.createSpriteSheet('sheet.spr', true) return reads() - n", "2"},
        {"res.createSpriteSheet(5)", "error: Excepted type STRING at stack position 1 but found NUMBER"},
        {"res.createSpriteSheet('escape.spr')", "error: Failed to open ../data/blocks.png"},
        {"res.createSpriteSheet('missing.spr')", "error: Failed to open missing.spr"},
        // both drawSprite forms, the colon call and anchor words
        {"clear() res.drawSprite('red', 20, 20) present() return box('FFFF0000')", "17 18 25 25"},
        {"clear() res:drawSprite('red', 20, 20) present() return box('FFFF0000')", "17 18 25 25"},
        {"clear() res.drawSprite({}, 'red', 20, 20) present() return box('FFFF0000')", "17 18 25 25"},
        {"clear() res.drawSprite('red', 20, 20, 'TOP', 'LEFT') present() return box('FFFF0000')", "20 20 28 27"},
        {"clear() res.drawSprite('red', 20, 20, 'LEFT', 'BOTTOM') present() return box('FFFF0000')", "20 13 28 20"},
        {"clear() res.drawSprite('red', 20, 20, 'TOP') present() return box('FFFF0000')", "17 20 25 27"},
        {"clear() res.drawSprite('red', 20, 20, 'TOP', 'LEFT', 16, 14) present() return drawn()", "20 20 36 34"},
        {"clear() res:drawSprite('red', 20, 20, 'TOP', 'LEFT', 16, 14) present() return drawn()", "20 20 36 34"},
        {"clear() res.drawSprite('red', 20, 20, 'TOP', 'LEFT', 16) present() return drawn()", "20 20 28 27"},
        {"clear() res.drawSprite('nothing', 20, 20) present() return drawn()", "-1 -1 -1 -1"},
        {"res.drawSprite('red', 1, 1, 'top')", "error: Invalid anchor: top"},
        {"res.drawSprite('red', 1, 1, nil)", "error: Excepted type STRING at stack position 4 but found NIL"},
        // composites
        {"res.createCompoSpriteSet('all.res') return out(res.getCompoSpriteBounds('pair'))", "-3 -4 16 5"},
        {"return out(res.getSpriteBounds(res, 'pair'))", "19 9"},
        {"clear() res.drawCompoSprite('pair', 10, 10, 'TOP', 'LEFT') present() return box('FFFF0000')", "10 12 18 19"},
        {"clear() res.drawCompoSprite('pair', 10, 10, 'TOP', 'LEFT') present() return box('FF0000FF')", "23 10 29 16"},
        {"local t = res.getCompoSpriteData('pair') return out(#t, t[1][1], t[1][2], t[1][3], t[2][1], t[2][2], t[2][3])",
         "2 red 0 0 blue 10 -4"},
        {"return #res.getCompoSpriteData('nothing')", "0"},
        // fonts and texts
        {"res.createBitmapFont('blocks.fnt') res.useFont('blocks') return res.getFontHeight()", "10"},
        {"return out(res.getFontMaxAscending(), res.getFontMaxDescending(), res.getFontLeading(), res.getFontTracking())",
         "8 2 12 2"},
        {"return res.getStringWidth('AB')", "18"},
        {"clear() res.drawString('', 'A', 5, 5) present() return box('FFFF0000')", "5 8 13 15"},
        {"clear() res.drawString('', 'AB', 40, 30, 'BASELINE', 'RIGHT') present() return box('FF00FF00')",
         "32 22 40 30"},
        {"res.createTextGroupSet('texts.loc') return res.getString('texts', 'hello')",
         "error: Trying to get TextGroup for language which is not loaded. Language: \"en_EN\""},
        {"res.loadLocale('texts', 'de_DE') res.useLocale('de_DE') return res.getString('texts', 'hello')", "Hallo"},
        {"return res.getLocale()", "de_DE"},
        {"return res.getString('nothing', 'hello')", "hello"},
        {"return res.getString('texts', 5)", "error: Excepted type STRING at stack position 2 but found NUMBER"},
        {"res.releaseTextGroupSet('texts') return res.getString('texts', 'hello')", "hello"},
        {"res.releaseFont('blocks') res.drawString('', 'A', 0, 0)", "error: No font is set while trying to draw string"},
        {"res.createBitmapFont('font.fnt') res.useFont('font') return res.getStringWidth('AA') > 10", "true"},
        // clipping truncates each sum
        {"res.setClipRect(10.5, 20.5, 100.4, 50.4) return clip()", "10 20 110 70"},
        {"res.setClipRect(0/0, -1e30, 1e30, 5) return clip()", "0 -2147483648 0 -2147483648"},
        {"res.setClipRect(-10000, -10000, 20000, 20000) return clip()", "-10000 -10000 10000 10000"},
        // releasing by file name or key
        {"res.releaseSpriteSheet('x/sheet.spr') return out(res.getSpriteBounds('red'))", "0 0"},
        {"res.releaseCompoSpriteSet('all') return out(res.getSpriteBounds('pair'))", "0 0"},
        {"res.createSystemFont('any.ttf', true) return 'nothing'", "nothing"},
        // Java: the test activity has no openURL, so the launcher answers false
        {"return res.openURL('https://example.invalid/')", "false"},
        {"return res.openURL(7)", "error: Excepted type STRING at stack position 1 but found NUMBER"},
        // sound without an audio output or input
        {"return res.getTrackVolume(0)", "0"},
        {"res.setTrackVolume(0.5, 0) return res.getTrackVolume(0)", "0"},
        {"return res.playAudio('tone')", "error: Trying to play audio clip but no audio output has been created"},
        {"res.stopAudio('tone')", "error: Trying to stop audio clip but no audio output has been created"},
        {"res.stopAllAudio()", "error: Trying to stop all audio clips but no audio output has been created"},
        {"res.startAudioOutput()", "error: Trying to start audio output but no audio output has been created"},
        {"res.stopAudioOutput() res.setMasterVolume(0.5) return 'nothing'", "nothing"},
        {"return out(res.isAudioPlaying(true), res.isAudioPlaying('tone'), res.isAudioPlaying(0))", "false false false"},
        {"res.createAudio('tone.wav', 'tone')", "error: Trying to create audio but no audio output has been created"},
        {"res.startAudioInput()", "error: Trying to start audio input but no audio input has been created"},
        {"res.stopAudioInput() return 'nothing'", "nothing"},
        // with an output (through the stand-in Java track)
        {"res.createAudioOutput(1, 16, 22050.9) res.setTrackVolume(0.25, 2.7) return res.getTrackVolume(2)", "0.25"},
        {"return res.getTrackVolume(0/0)", "1"},
        {"return res.getTrackVolume(1e10)", "error: Track 2.14748e+09 out of bounds! Range [0-7]"},
        {"res.createAudio('tone.wav', 'tone', false) return res.playAudio('tone')", "-1"},
        {"res.startAudioOutput() return res.playAudio('tone')", "0"},
        {"return out(res.isAudioPlaying(0), res.isAudioPlaying('tone'), res.isAudioPlaying('0'), res.isAudioPlaying(1))",
         "true true true false"},
        {"return res.playAudio('nothing')", "-1"},
        {"return res.playAudio('tone', 0.5, true, 3)", "1"},
        {"return res.playAudio('tone', 1, false, 9)", "error: Track 9 out of bounds! Range [0-7]"},
        {"res.stopAudio('tone') return out(res.isAudioPlaying(0), res.isAudioPlaying(1))", "false false"},
        {"res.stopAudio('nothing') return 'nothing'", "nothing"},
        {"local id = res.playAudio('tone') res.createAudio('tone.wav', 'tone') return out(id, res.isAudioPlaying(id))",
         "2 false"},
        {"res.playAudio('tone') res.stopAllAudio() return res.isAudioPlaying('tone')", "false"},
        {"res.createAudio('missing.wav', 'x', false)", "error: Failed to open missing.wav"},
        {"res.createAudioInput(1, 16, 22050) res.startAudioInput() res.stopAudioInput() return 'input'", "input"},
        {"res.createAudioOutput(3, 16, 22050)", "error: Unsupported count of channels while creating AudioOutput"},
        {"return res.getTrackVolume(0)", "0"},
    };
    // A failed row does not stop the loop. Numbers from scripts are cut to integers and limited:
    // track 2.7 means 2, NaN means 0, and 1e10 becomes the largest int and is then out of bounds.
    // Play ids count up from 0, and -1 means that nothing was started, either because the output
    // is not running or because the name is unknown. Creating a sound again under the same key
    // ends its playback. After the rejected output with three channels the volume reads 0, as it
    // did without any output.
    for (const Row& row : rows)
    {
        // Evaluated once and kept, because many snippets change the shared state.
        const std::string got = eval(row.snippet);
        EXPECT_EQ(got, row.expected) << row.snippet;
    }
}

// The decoded load keeps exactly the bytes the reader delivered.
TEST_F(LuaResourcesJvmTest, DecodedSoundHoldsTheBytesRead)
{
    // The registry behind "res", used directly because the test needs the clip object itself.
    game::Resources* registry = res->getResources();
    registry->setPath("");
    registry->createAudioOutput(audio::AudioConfiguration(1, 16, 22050));
    audio::AudioClip* decoded = registry->createAudio("tone.wav", "decoded", false);
    // 2000 samples of two bytes each, without the WAV header.
    EXPECT_EQ(decoded->dataSize(), 4000);
    EXPECT_EQ(decoded->sampleRate(), 22050);
    // The registry hands out the very object it stored under the key, not a copy.
    EXPECT_EQ(registry->getAudioClip("decoded"), decoded);
    // a header that promises more than the file holds
    Bytes cut = wav(std::vector<short>(300, 7), 22050);
    // Removes 100 of the 600 sample bytes while the header still announces 600. The clip must hold
    // the 500 that are there.
    cut.resize(cut.size() - 100);
    samples.write("cut.wav", cut);
    EXPECT_EQ(registry->createAudio("cut.wav", "cut", false)->dataSize(), 500);
    registry->releaseAudio("cut");
    // Releasing removes the key, so the lookup answers null.
    EXPECT_EQ(registry->getAudioClip("cut"), nullptr);
}

} // namespace
