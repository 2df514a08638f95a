// Script files and saved tables: the game logic and the shipped scripts
// (AES-256 under the content key over a 7z archive whose entry 0 is the
// script text), and the saved tables of the application data folder
// (AES-256 under the save key over the table's text; plain text is read
// too). Saved tables are read as data, never run.
#include "orbalune/GameLua.h"
#include "orbalune/AtomicFileWrite.h"

#include <cstdio>

#include "framework/App.h"
#include "io/AESUtil.h"
#include "io/AppDataInputStream.h"
#include "io/AppDataOutputStream.h"
#include "io/ByteArrayInputStream.h"
#include "io/ByteArrayOutputStream.h"
#include "io/FileInputStream.h"
#include "io/IOException.h"
#include "io/ZipEntryInputStream.h"
#include "io/ZipFileInputStream.h"
#include "lang/Debug.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/throwError.h"
#include "lua/LuaException.h"
#include "lua/LuaState.h"
#include "lua/LuaTableReader.h"
#include "orbalune/GameFlurry.h"
#include "orbalune/SavedTableText.h"

namespace orbalune
{

lang::Ptr<io::ZipEntryInputStream> GameLua::openContentEntry(const lang::String& fullName, lang::String* streamName)
{
    io::FileInputStream file(fullName);
    lang::Array<unsigned char> sealed(file.available());
    int got = sealed.size() > 0 ? file.read(sealed.data(), sealed.size()) : 0;
    sealed.resize(got);
    if (streamName != nullptr)
        *streamName = file.toString();

    // A failed decryption leaves no plaintext, which the archive reader refuses.
    lang::Array<unsigned char> plain;
    lang::AESUtil(lang::AESUtil::KEYLENGTH_256).decrypt(contentKey, sealed, plain);

    io::ByteArrayInputStream archiveBytes(plain.data(), plain.size());
    io::ZipFileInputStream archive(archiveBytes, io::ZipFileInputStream::FILEFORMAT_7ZIP);
    return lang::Ptr<io::ZipEntryInputStream>(archive.getEntryStream(0));
}

void GameLua::compile(const lang::String& name)
{
    try
    {
        lang::String streamName;
        lang::Ptr<io::ZipEntryInputStream> entry = openContentEntry(name, &streamName);
        getLuaState()->compile(entry.ptr(), entry->available(), streamName, this);
        callScript("updateValues");
        m_gameLogicLoaded = true;
    }
    catch (const lang::Exception& e)
    {
        e.showExceptionDialog();
        GameFlurry::logEvent("Loading gamelogic failed", "Reason", e.getMessage().format());
    }
}

void GameLua::loadLuaFile(const lang::String& fileName, const lang::String& tableName)
{
    try
    {
        lang::Ptr<io::ZipEntryInputStream> entry = openContentEntry(m_app->path(fileName), nullptr);
        if (tableName.length() == 0)
        {
            read(entry.ptr());
        }
        else
        {
            lua::LuaTable table(getLuaState());
            table.read(entry.ptr());
            setTable(tableName, table);
        }
    }
    catch (const lua::LuaException& e)
    {
        GameFlurry::Parameters parameters;
        parameters["Filename"] = fileName;
        parameters["Reason"] = e.getMessage().format();
        GameFlurry::logEvent("Load failed", parameters);
        lang::Debug::printf("Unable to compile lua file %s\n", fileName.c_str());
    }
    catch (const lang::Exception& e)
    {
        lang::Debug::printf("Unable to load lua file %s\n", fileName.c_str());
        e.showExceptionDialog();
    }
}

void GameLua::loadFileToObject(const lang::String& fileName, lua::LuaTable& target, const lang::String& key)
{
    try
    {
        lang::Ptr<io::ZipEntryInputStream> entry = openContentEntry(m_app->path(fileName), nullptr);
        lua::LuaObject object(getLuaState());
        object.setTable("gamelua", this);
        object.read(entry.ptr());
        target.setTable(key, object);
    }
    catch (const lang::Exception& e)
    {
        lang::Debug::printf("Unable to load lua file %s\n", fileName.c_str());
        e.showExceptionDialog();
    }
}

lua::LuaTable GameLua::loadPersistentFile(const lang::String& fileName)
{
    lua::LuaTable result(getLuaState());
    try
    {
        io::AppDataInputStream in(fileName);
        lang::Array<unsigned char> stored(in.available());
        int got = stored.size() > 0 ? in.read(stored.data(), stored.size()) : 0;
        stored.resize(got);

        SavedTableText::read(result, stored, saveKey, in.toString());
    }
    catch (const lang::Exception&)
    {
        // A missing or damaged file, or text that is no table text, gives an empty table.
    }
    return result;
}

void GameLua::writeTable(const lang::String& fileName, const lua::LuaTable& table, bool encrypted)
{
    lang::Array<unsigned char> text;
    {
        io::ByteArrayOutputStream out(&text);
        table.write(&out, 0, false);
    }
    // Saved tables are read back by the data-only reader, which refuses a
    // longer text: a save it could not read again would be lost at the next
    // start, so it fails here and the old file stays.
    if (text.size() > lua::TABLE_TEXT_MAX_BYTES)
        lang::throwError(io::IOException(lang::Format("Saved table {0} refused: its text of {1} bytes is longer than {2}",
                                                      fileName, text.size(), lua::TABLE_TEXT_MAX_BYTES)));
    if (encrypted)
    {
        lang::Array<unsigned char> sealed;
        lang::AESUtil(lang::AESUtil::KEYLENGTH_256).encrypt(saveKey, text, sealed);
        io::AppDataOutputStream out(fileName);
        out.write(sealed.data(), sealed.size());
        // The close puts the file in place, and its failure is the save's failure.
        out.close();
    }
    else
    {
        writeFileAtomically(m_app->path(fileName), text);
    }
}

void GameLua::saveLuaFile(const lang::String& fileName, const lang::String& tableName, bool encrypted)
{
    if (!isTable(tableName))
        return;
    writeTable(fileName, getTable(tableName), encrypted);
}

void GameLua::createDirectory(const lang::String&)
{
}

bool GameLua::checkDirectory(const lang::String&)
{
    return false;
}

bool GameLua::checkForLuaFile(const lang::String& fileName)
{
    try
    {
        io::FileInputStream file(m_app->path(fileName));
        return true;
    }
    catch (const lang::Exception&)
    {
        return false;
    }
}

} // orbalune
