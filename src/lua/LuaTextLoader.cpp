#include "lua/LuaTextLoader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

#include "lauxlib.h"

namespace lua
{

namespace
{

// Hands the inner reader's pieces to the interpreter, stops at a first
// byte that announces a precompiled chunk, and keeps a native exception of
// the inner reader away from the interpreter's protected parser (which
// would swallow it). The interpreter's own errors (it throws a pointer to
// its jump record) go on to its parser.
struct GuardedReader
{
    lua_Reader reader;
    void* data;
    bool first;
    bool refused;
    std::exception_ptr exception;
};

const char* readGuarded(lua_State* state, void* data, size_t* size)
{
    GuardedReader* g = static_cast<GuardedReader*>(data);
    *size = 0;
    if (g->refused || g->exception)
        return nullptr;
    const char* piece = nullptr;
    try
    {
        piece = g->reader(state, g->data, size);
    }
    catch (void*)
    {
        // the interpreter's own error goes on to its parser
        throw;
    }
    catch (...)
    {
        g->exception = std::current_exception();
        *size = 0;
        return nullptr;
    }
    if (piece == nullptr || *size == 0)
    {
        *size = 0;
        return nullptr;
    }
    if (g->first)
    {
        g->first = false;
        if (static_cast<unsigned char>(piece[0]) == LuaTextLoader::SIGNATURE_BYTE)
        {
            g->refused = true;
            *size = 0;
            return nullptr;
        }
    }
    return piece;
}

struct BufferReader
{
    const char* buffer;
    size_t size;
};

const char* readBuffer(lua_State*, void* data, size_t* size)
{
    BufferReader* r = static_cast<BufferReader*>(data);
    *size = r->size;
    r->size = 0;
    return *size > 0 ? r->buffer : nullptr;
}

struct FileReader
{
    FILE* file;
    bool extraLine;
    char buffer[LUAL_BUFFERSIZE];
};

const char* readFile(lua_State*, void* data, size_t* size)
{
    FileReader* r = static_cast<FileReader*>(data);
    if (r->extraLine)
    {
        // stands for the skipped "#" line, so line numbers stay right
        r->extraLine = false;
        *size = 1;
        return "\n";
    }
    if (std::feof(r->file))
    {
        *size = 0;
        return nullptr;
    }
    *size = std::fread(r->buffer, 1, sizeof(r->buffer), r->file);
    return *size > 0 ? r->buffer : nullptr;
}

// The chunk name as the interpreter's messages show it: without the
// leading "=" or "@".
const char* shownName(const char* chunkName)
{
    if (chunkName == nullptr)
        return "?";
    if (chunkName[0] == '=' || chunkName[0] == '@')
        return chunkName + 1;
    return chunkName;
}

} // namespace

int LuaTextLoader::load(lua_State* state, lua_Reader reader, void* data, const char* chunkName)
{
    GuardedReader g = {reader, data, true, false, nullptr};
    int top = lua_gettop(state);
    int status = lua_load(state, readGuarded, &g, chunkName);
    if (g.exception)
    {
        lua_settop(state, top);
        std::rethrow_exception(g.exception);
    }
    if (g.refused)
    {
        lua_settop(state, top);
        lua_pushfstring(state, "%s: precompiled chunks are not accepted", shownName(chunkName));
        return LUA_ERRSYNTAX;
    }
    if (status != 0 && status != LUA_ERRSYNTAX && status != LUA_ERRMEM)
    {
        // an exception of no known kind ended the parser: no message was set
        lua_settop(state, top);
        lua_pushfstring(state, "%s: unknown failure while loading", shownName(chunkName));
        return LUA_ERRSYNTAX;
    }
    return status;
}

int LuaTextLoader::loadBuffer(lua_State* state, const char* buffer, size_t size, const char* chunkName)
{
    BufferReader r = {buffer, size};
    return load(state, readBuffer, &r, chunkName);
}

int LuaTextLoader::loadFile(lua_State* state, const char* fileName)
{
    int nameIndex = lua_gettop(state) + 1;
    FileReader r;
    r.extraLine = false;
    if (fileName == nullptr)
    {
        lua_pushliteral(state, "=stdin");
        r.file = stdin;
    }
    else
    {
        lua_pushfstring(state, "@%s", fileName);
        r.file = std::fopen(fileName, "r");
        if (r.file == nullptr)
        {
            const char* reason = std::strerror(errno);
            lua_pushfstring(state, "cannot open %s: %s", fileName, reason);
            lua_remove(state, nameIndex);
            return LUA_ERRFILE;
        }
    }
    int c = std::getc(r.file);
    if (c == '#')
    {
        r.extraLine = true;
        while ((c = std::getc(r.file)) != EOF && c != '\n')
        {
        }
        if (c == '\n')
            c = std::getc(r.file);
    }
    if (c != EOF)
        std::ungetc(c, r.file);

    int status;
    try
    {
        status = load(state, readFile, &r, lua_tostring(state, nameIndex));
    }
    catch (...)
    {
        if (fileName != nullptr)
            std::fclose(r.file);
        throw;
    }
    bool readFailed = std::ferror(r.file) != 0;
    if (fileName != nullptr)
        std::fclose(r.file);
    if (readFailed)
    {
        lua_settop(state, nameIndex);
        const char* reason = std::strerror(errno);
        lua_pushfstring(state, "cannot read %s: %s", lua_tostring(state, nameIndex) + 1, reason);
        lua_remove(state, nameIndex);
        return LUA_ERRFILE;
    }
    lua_remove(state, nameIndex);
    return status;
}

} // namespace lua
