// Scripts and saved tables as the game ships and keeps them: a script packed
// by 7z and encrypted, compiled into an environment table; a settings table
// written as text, encrypted, saved atomically, and read back encrypted and
// as plain text.
#include <gtest/gtest.h>

#include <string>

#include "io/AESUtil.h"
#include "io/AppDataInputStream.h"
#include "io/AppDataOutputStream.h"
#include "io/ByteArrayInputStream.h"
#include "io/ByteArrayOutputStream.h"
#include "io/ZipEntryInputStream.h"
#include "io/ZipFileInputStream.h"
#include "lang/Array.h"
#include "lang/Ptr.h"
#include "lua/LuaException.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"
#include "support/ArchiveTools.h"
#include "support/Bytes.h"
#include "support/TempDir.h"

namespace
{
    using testsupport::bytesOf;

    // Byte i is the low 8 bits of 31 * i + 7, so i = 9 gives 286, stored as 30. The result is the
    // same on each call, which lets encryption and decryption build the key separately; 32 bytes
    // match KEYLENGTH_256.
    lang::Array<unsigned char> testKey()
    {
        lang::Array<unsigned char> key(32);
        for (int i = 0; i < 32; ++i)
            key[i] = static_cast<unsigned char>(31 * i + 7);
        return key;
    }

    // Points both application data streams at one directory for the lifetime of the object. The
    // root is static state shared by later tests, hence the reset in the destructor. Declare it
    // after the TempDir, so that it is destroyed first and the root no longer names the directory
    // by then.
    struct AppDataRoot
    {
        explicit AppDataRoot(const std::string& path)
        {
            io::AppDataInputStream::setRootPath(path.c_str());
            io::AppDataOutputStream::setRootPath(path.c_str());
        }
        ~AppDataRoot()
        {
            io::AppDataInputStream::setRootPath("");
            io::AppDataOutputStream::setRootPath("");
        }
    };

    // Reads a saved table back: decrypted when it decrypts to text that
    // compiles, otherwise taken as plain text.
    void loadSaved(lua::LuaState& lua, const char* name, lua::LuaTable& into)
    {
        io::AppDataInputStream in(name);
        lang::Array<unsigned char> stored(in.available());
        // A single read must deliver the whole file. On failure ASSERT leaves only this helper,
        // and the caller's checks then fail on a table that was not filled.
        ASSERT_EQ(in.read(stored.data(), stored.size()), stored.size());
        lang::Array<unsigned char> plain;
        // A true result does not yet prove the file was encrypted, since plain text might pass
        // decryption by chance and yield garbage. The compile below is the second test.
        bool decrypted = lang::AESUtil(lang::AESUtil::KEYLENGTH_256).decrypt(testKey(), stored, plain);
        const lang::Array<unsigned char>& text = decrypted ? plain : stored;
        try
        {
            lua.compile(reinterpret_cast<const char*>(text.data()), text.size(), name, &into);
        }
        catch (const lua::LuaException&)
        {
            // If the text was not decrypted, the stored bytes have just failed to compile, and
            // trying them again would be pointless.
            ASSERT_TRUE(decrypted);
            lua.compile(reinterpret_cast<const char*>(stored.data()), stored.size(), name, &into);
        }
    }
}

TEST(EncryptedScript, PackedAndEncryptedScriptRunsInItsEnvironment)
{
    testsupport::TempDir dir;
    const std::string script =
        "score = 10 * 4 + 2\n"
        "title = 'Orbalune ' .. 1/4\n"
        "function double(x) return 2 * x end\n"
        "doubled = double(21)\n"
        "sawGlobals = (print ~= nil)\n";
    // The archive has a single file, so the entry index 0 used below is the script.
    const std::string archive = archivetools::make7z(dir, {{"gamelogic.lua", script}}, "-m0=LZMA");
    ASSERT_FALSE(archive.empty());
    lang::Array<unsigned char> cipher;
    lang::AESUtil(lang::AESUtil::KEYLENGTH_256).encrypt(testKey(), bytesOf(archive), cipher);

    lang::Array<unsigned char> plain;
    ASSERT_TRUE(lang::AESUtil(lang::AESUtil::KEYLENGTH_256).decrypt(testKey(), cipher, plain));
    io::ByteArrayInputStream archiveStream(plain.data(), plain.size());
    io::ZipFileInputStream zip(archiveStream, io::ZipFileInputStream::FILEFORMAT_7ZIP);
    lang::Ptr<io::ZipEntryInputStream> entry = zip.getEntryStream(0);

    lua::LuaState lua;
    lua::LuaTable env(&lua);
    try
    {
        // The size to compile is the entry's available() count, so it must cover the whole
        // unpacked script.
        lua.compile(entry, entry->available(), zip.getEntryName(0), &env);
    }
    catch (const lua::LuaException& e)
    {
        FAIL() << e.getMessage().format().c_str();
    }

    // 10 * 4 + 2 is 42, and 1/4 joins the title as 0.25. The script can call double() because the
    // function was stored in the same environment.
    EXPECT_EQ(env.getNumber("score"), 42.0f);
    EXPECT_STREQ(env.getString("title").c_str(), "Orbalune 0.25");
    EXPECT_EQ(env.getNumber("doubled"), 42.0f);
    EXPECT_FALSE(env.getBoolean("sawGlobals"));   // the environment gives no globals
    // The script's assignments must land in env and leave the globals unchanged.
    EXPECT_TRUE(lua.globals()->isNil("score"));
}

TEST(EncryptedScript, SettingsSavedEncryptedReadBackEncryptedAndAsPlainText)
{
    testsupport::TempDir dir;
    AppDataRoot root(dir.path());
    lua::LuaState lua;

    lua::LuaTable settings(&lua);
    settings.setNumber("volume", 0.7f);
    settings.setBoolean("audioEnabled", true);
    // The non-ASCII letter, the quotes and the backslash come back intact only if write() produces
    // a string literal that Lua reads back to the same bytes.
    settings.setString("player", "Zo\xC3\xAB \"the\" \\ best");
    lua::LuaTable scores(&lua);
    // Seven digits are one more than Lua's usual six-digit number format keeps (1.23457e+06), so
    // the exact comparison below would notice such rounding.
    scores.setNumber(1, 1234567.0f);
    scores.setNumber(2, 0.1f);
    settings.setTable("scores", scores);

    lang::Array<unsigned char> text;
    {
        // The inner scope ends the stream before text is read.
        io::ByteArrayOutputStream out(&text);
        settings.write(&out, 0, false);
    }
    const std::string plainText(reinterpret_cast<const char*>(text.data()), static_cast<size_t>(text.size()));

    lang::Array<unsigned char> cipher;
    lang::AESUtil(lang::AESUtil::KEYLENGTH_256).encrypt(testKey(), bytesOf(plainText), cipher);
    {
        // The stream is destroyed at the end of its block, so the file is finished before
        // loadSaved opens it. The same holds for the plain copy.
        io::AppDataOutputStream out("settings.lua");
        out.write(cipher.data(), cipher.size());
    }
    {
        io::AppDataOutputStream out("plain.lua");
        out.write(plainText.data(), static_cast<int>(plainText.size()));
    }

    // Both files go through the same loader: the first is read by decrypting, the second by
    // falling back to the stored bytes. The results must be equal.
    for (const char* name : {"settings.lua", "plain.lua"})
    {
        SCOPED_TRACE(name);
        lua::LuaTable back(&lua);
        loadSaved(lua, name, back);
        EXPECT_FLOAT_EQ(back.getNumber("volume"), 0.7f);
        EXPECT_TRUE(back.getBoolean("audioEnabled"));
        EXPECT_STREQ(back.getString("player").c_str(), "Zo\xC3\xAB \"the\" \\ best");
        lua::LuaTable s = back.getTable("scores");
        EXPECT_EQ(s.getNumber(1), 1234567.0f);
        EXPECT_EQ(s.getNumber(2), 0.1f);
    }
}
