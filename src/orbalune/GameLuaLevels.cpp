// Levels: finding a level (shipped, in the download cache, or from the
// level service through a worker that the scripts poll), building the
// pending level into "loadedObjects", and the level editor's plain files.
//
// Level text is data: every level, from any source, is read with the
// data-only table reader and never run.
#include "orbalune/GameLua.h"
#include "orbalune/Particles.h"

#include "framework/App.h"
#include "io/AppDataInputStream.h"
#include "io/AppDataOutputStream.h"
#include "io/FileInputStream.h"
#include "io/PathName.h"
#include "lang/Debug.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/throwError.h"
#include "lua.h"
#include "lua/LuaException.h"
#include "lua/LuaStackRestore.h"
#include "lua/LuaState.h"
#include "lua/LuaTableReader.h"
#include "orbalune/LevelDownload.h"

namespace orbalune
{

namespace
{

const char* const LEVEL_EXTENSION = ".lua";

// What the request tells the level service about the game.
const char* const SERVICE_VERSION = "1.1.1";

// The largest step a body may take per frame while a level is played.
const float LEVEL_MAX_TRANSLATION = 2.0f;

/** Whether the table holds a value of exactly that script type under key (no conversion). */
bool holds(const lua::LuaTable& table, const char* key, int type)
{
    lua::LuaStackRestore restore(table.getLuaState());
    table.pushMember(key);
    return lua_type(table.getLuaState()->getState(), -1) == type;
}

/** The string under key; empty when the value is not a string. */
lang::String stringField(const lua::LuaTable& table, const char* key)
{
    return holds(table, key, LUA_TSTRING) ? table.getString(key) : lang::String();
}

/** Sets a flag for the scope, and clears it on every way out. */
class ScopedFlag
{
public:
    explicit ScopedFlag(bool& flag) :
        m_flag(flag)
    {
        m_flag = true;
    }

    ~ScopedFlag()
    {
        m_flag = false;
    }

    ScopedFlag(const ScopedFlag&) = delete;
    ScopedFlag& operator=(const ScopedFlag&) = delete;

private:
    bool& m_flag;
};

/** A whole file through the activity's file access. */
lang::Array<unsigned char> readShipped(const lang::String& fullName)
{
    io::FileInputStream file(fullName);
    return LevelDownload::readAll(file, file.available(), LEVEL_FILE_MAX_BYTES);
}

/** The cache file of a level id: the file-name part of id + ".lua". */
lang::String cacheNameOf(const lang::String& id)
{
    return io::PathName(id + LEVEL_EXTENSION).filename();
}

} // namespace

void GameLua::loadLevelFile(const lang::String& levelPath, const lang::String& id)
{
    LevelLoadState& state = *m_level;
    unsigned generation;
    int timeout;
    int deadline;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        state.record.status = LEVEL_LOADING;
        generation = ++state.generation;
        timeout = state.timeoutMilliseconds;
        deadline = state.deadlineMilliseconds;
    }

    // Found here: it becomes the pending text.
    auto found = [&state](const lang::Array<unsigned char>& text, int status) {
        std::lock_guard<std::mutex> lock(state.mutex);
        state.record.levelText = text;
        state.record.status = status;
    };

    const lang::String fileName = levelPath + LEVEL_EXTENSION;
    try
    {
        found(LevelDownload::levelTextOf(readShipped(m_app->path(fileName)), contentKey, fileName), LEVEL_SHIPPED);
        return;
    }
    catch (const lang::Exception&)
    {
        lang::Debug::printf("Unable to read level locally, trying online...\n");
    }

    try
    {
        const lang::String cacheName = cacheNameOf(id);
        io::AppDataInputStream in(cacheName);
        lang::Array<unsigned char> file = LevelDownload::readAll(in, in.available(), LEVEL_FILE_MAX_BYTES);
        found(LevelDownload::levelTextOf(file, contentKey, cacheName), LEVEL_CACHED);
        return;
    }
    catch (const lang::Exception&)
    {
        lang::Debug::printf("Unable to read level locally, trying online...\n");
    }

    try
    {
        LevelDownload::Job job;
        job.state = m_level.shared();
        job.generation = generation;
        job.address = stringField(*this, "levelURLbase") + "date=" + id + "&version=" + SERVICE_VERSION;
        if (isTable("settings"))
        {
            const lang::String uid = stringField(getTable("settings"), "uid");
            if (!uid.isEmpty())
            {
                LevelDownload::checkUserId(uid);
                job.address += "&uid=" + uid;
            }
        }
        job.cacheName = cacheNameOf(id);
        // The worker writes under the folder the game thread names now, never
        // under whatever the process-wide root is later.
        job.dataRoot = io::AppDataOutputStream::m_rootPath;
        job.contentKey = contentKey;
        job.timeoutMilliseconds = timeout;
        job.deadlineMilliseconds = deadline;
        LevelDownload::start(job);
    }
    catch (const lang::Exception&)
    {
        lang::Debug::printf("Unable to read level online, failing...\n");
        std::lock_guard<std::mutex> lock(state.mutex);
        if (state.current(generation))
            state.record.status = LEVEL_NOT_LOADED;
    }
}

int GameLua::getLoadStatus(lua::LuaState* state)
{
    LevelLoadData record;
    {
        LevelLoadState& shared = *m_level;
        std::lock_guard<std::mutex> lock(shared.mutex);
        record.status = shared.record.status;
        record.url = shared.record.url;
        record.today = shared.record.today;
        record.timeToNext = shared.record.timeToNext;
        record.error = shared.record.error;
        record.errorMsg = shared.record.errorMsg;
        record.uid = shared.record.uid;
    }
    lua::LuaTable status(state);
    status.setNumber("status", static_cast<float>(record.status));
    status.setString("url", record.url);
    status.setString("today", record.today);
    status.setNumber("timeToNext", static_cast<float>(record.timeToNext));
    status.setNumber("error", static_cast<float>(record.error));
    status.setString("errorMsg", record.errorMsg);
    status.setString("uid", record.uid);
    lua::LuaState::pushTable(state->getState(), &status);
    return 1;
}

bool GameLua::loadLevel(const lang::String&)
{
    // Bodies go only between physics steps (never from a contact callback).
    requireUnlocked("loadLevel");

    m_accumulator = 0.0f;
    for (int& id : m_rollingSoundIds)
        id = -1;
    // The contact listener ignores the contacts the clearing ends.
    ScopedFlag loading(m_levelLoading);

    lang::Debug::printf("Loading blocks...\n");
    loadLuaFile(getString("scriptPath") + "/blocks.lua", "blockTable");

    setMaxTranslation(LEVEL_MAX_TRANSLATION);

    lang::Debug::printf("Removing physics objects...\n");
    for (ObjectTable::Iterator it = m_objects.begin(); it; ++it)
    {
        RenderObjectData* object = it.value();
        // Destroying a body destroys its joints with it.
        if (object->body != nullptr)
            m_world->DestroyBody(object->body);
        delete object;
    }
    m_objects.clear();
    m_joints.clear();
    m_timedJoints.clear();

    // The particle effects and the twelve shot trails start empty.
    // The particle limits go back to the game's own (soft 40 at 0.5, hard 125).
    clearParticles();
    if (m_particles != nullptr)
        m_particles->resetLimits();
    clearTrajectories();

    lang::Debug::printf("Loading level from file...\n");
    lang::Array<unsigned char> text;
    {
        LevelLoadState& shared = *m_level;
        std::lock_guard<std::mutex> lock(shared.mutex);
        text = shared.record.levelText;
        shared.record.levelText.clear();
    }
    lua::LuaTable objects(getLuaState());
    bool loaded = true;
    try
    {
        lua::LuaTableReader::read(objects, text.data(), text.size(), "level");
    }
    catch (const lang::Exception&)
    {
        // Never the previous level's objects: the scripts would build it again.
        lang::Debug::printf("Unable to load level.\n");
        objects = lua::LuaTable(getLuaState());
        loaded = false;
    }
    setTable("loadedObjects", objects);
    return loaded;
}

void GameLua::loadLevelEditor(const lang::String& levelPath)
{
    try
    {
        io::FileInputStream file(m_app->path(levelPath + LEVEL_EXTENSION));
        lang::Array<unsigned char> text = LevelDownload::readAll(file, file.available(), LEVEL_FILE_MAX_BYTES);
        LevelLoadState& shared = *m_level;
        std::lock_guard<std::mutex> lock(shared.mutex);
        shared.record.levelText = text;
    }
    catch (const lang::Exception&)
    {
        lang::Debug::printf("Unable to load level.\n");
    }
}

void GameLua::saveLevel(const lang::String& levelPath)
{
    struct Copied
    {
        const char* key;
        const char* source;
        int type;
    };
    static const Copied s_copied[] =
    {
        {"theme", "theme", LUA_TSTRING},
        {"plinkCameraData", "plinkCameraData", LUA_TTABLE},
        {"weather", "levelWeather", LUA_TTABLE},
        {"castleCameraData", "castleCameraData", LUA_TTABLE},
        {"physicsToWorld", "physicsToWorld", LUA_TNUMBER},
        {"joints", "joints", LUA_TTABLE},
        {"counts", "counts", LUA_TTABLE},
        {"doNotWaitForMovingObjects", "doNotWaitForMovingObjects", LUA_TBOOLEAN},
        {"themeSprites", "themeSprites", LUA_TTABLE},
        {"worldGravity", "worldGravity", LUA_TNUMBER},
    };

    lua::LuaState* lua = getLuaState();
    lua_State* L = lua->getState();
    lua::LuaStackRestore restore(L);
    lua::LuaState::checkStack(L, 6);

    const lua::LuaTable objects = getTable("objects");
    lua::LuaTable level(lua);
    lua::LuaState::pushTable(L, &level);
    const int levelIndex = lua_gettop(L);
    for (const Copied& copied : s_copied)
    {
        objects.pushMember(copied.source);
        if (lua_type(L, -1) == copied.type)
        {
            lua_pushstring(L, copied.key);
            lua_insert(L, -2);
            lua_rawset(L, levelIndex);
        }
        else
        {
            lua_pop(L, 1);
        }
    }

    lua::LuaTable world(lua);
    if (objects.isTable("world"))
    {
        objects.pushMember("world");
        const int source = lua_gettop(L);
        lua_pushnil(L);
        while (lua_next(L, source) != 0)
        {
            if (lua_type(L, -1) == LUA_TTABLE)
            {
                if (lua_type(L, -2) != LUA_TSTRING)
                    lang::throwError(lua::LuaException(lang::Format(
                        "saveLevel: the objects of \"world\" are keyed by name, not by {0}",
                        lua::LuaState::toString(static_cast<lua::LuaState::Type>(lua_type(L, -2))))));
                const lua::LuaTable object = lua->toTable(-1);
                lua::LuaTable entry(lua);
                entry.setNumber("angle", object.getNumber("angle"));
                entry.setNumber("x", object.getNumber("x"));
                entry.setNumber("y", object.getNumber("y"));
                entry.setString("name", object.getString("name"));
                entry.setString("definition", object.getString("definition"));
                for (const char* optional : {"strength", "owner", "startNumber"})
                {
                    if (holds(object, optional, LUA_TNUMBER))
                        entry.setNumber(optional, object.getNumber(optional));
                }
                world.setTable(lang::String(lua_tostring(L, -2)), entry);
            }
            lua_pop(L, 1);
        }
    }
    level.setTable("world", world);

    // Plain text into the data folder, through a temporary file and a rename.
    writeTable(levelPath + LEVEL_EXTENSION, level, false);
}

} // orbalune
