// Table text read as data: a lexer and a recursive-descent parser of the
// writer's grammar (see LuaTableReader.h). One parser serves both modes:
// checking alone (plain C++, any thread) and building the table through the
// interpreter's C API. Building checks the whole text first, noting the
// size of every table, so a refused text leaves the target table as it was
// and the building pass makes each table at its final size.

#include "lua/LuaTableReader.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "lang/Format.h"
#include "lang/throwError.h"
#include "lua/LuaException.h"
#include "lua/LuaStackRestore.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"
#include "lua.h"

namespace lua
{

namespace
{

// The first byte of a precompiled chunk.
const unsigned char CHUNK_SIGNATURE = 0x1B;

enum Token
{
    TOKEN_END,
    TOKEN_NAME,
    TOKEN_NUMERAL,
    TOKEN_STRING,
    TOKEN_TRUE,
    TOKEN_FALSE,
    TOKEN_NIL,
    TOKEN_OPEN_BRACE,
    TOKEN_CLOSE_BRACE,
    TOKEN_OPEN_BRACKET,
    TOKEN_CLOSE_BRACKET,
    TOKEN_EQUALS,
    TOKEN_COMMA,
    TOKEN_MINUS,
    TOKEN_SLASH,
};

bool isSpace(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

bool isNameStart(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isNameChar(unsigned char c)
{
    return isNameStart(c) || isDigit(c);
}

bool isReservedWord(std::string_view word)
{
    using namespace std::string_view_literals;
    static const std::string_view s_words[] =
    {
        "and"sv, "break"sv, "do"sv, "else"sv, "elseif"sv, "end"sv, "for"sv, "function"sv, "if"sv, "in"sv,
        "local"sv, "not"sv, "or"sv, "repeat"sv, "return"sv, "then"sv, "until"sv, "while"sv,
    };
    // Reserved words are 2 to 8 lowercase letters.
    if (word.size() < 2 || word.size() > 8 || word[0] < 'a' || word[0] > 'w')
        return false;
    for (std::string_view w : s_words)
    {
        if (word == w)
            return true;
    }
    return false;
}

// A decimal numeral as the interpreter's lexer delimits it (digits and
// points, an exponent sign, then letters, digits and "_"): digits with an
// optional fraction, or a fraction alone, and an optional exponent.
bool isDecimalNumeral(std::string_view text)
{
    size_t i = 0;
    size_t digits = 0;
    while (i < text.size() && isDigit(text[i]))
        ++i, ++digits;
    if (i < text.size() && text[i] == '.')
    {
        ++i;
        while (i < text.size() && isDigit(text[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E'))
    {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        size_t exponent = 0;
        while (i < text.size() && isDigit(text[i]))
            ++i, ++exponent;
        if (exponent == 0)
            return false;
    }
    return i == text.size();
}

// The keys already given in one table. A string key is told by its text as
// written: the only escapes stand for bytes that cannot appear unescaped,
// so two texts are the same string exactly when they are the same bytes.
// Most tables of a level hold a handful of keys, which a short list holds
// best; a hash set takes over once a table grows.
template <class K>
class KeyList
{
public:
    /** False when the key was already there. */
    bool insert(const K& key)
    {
        if (m_set.empty())
        {
            for (const K& k : m_list)
            {
                if (k == key)
                    return false;
            }
            m_list.push_back(key);
            if (m_list.size() > SHORT)
                m_set.insert(m_list.begin(), m_list.end());
            return true;
        }
        return m_set.insert(key).second;
    }

    bool contains(const K& key) const
    {
        if (m_set.empty())
        {
            for (const K& k : m_list)
            {
                if (k == key)
                    return true;
            }
            return false;
        }
        return m_set.count(key) != 0;
    }

    void clear()
    {
        m_list.clear();
        if (!m_set.empty())
            m_set.clear();
    }

private:
    static const size_t SHORT = 16;
    std::vector<K> m_list;
    std::unordered_set<K> m_set;
};

struct KeySet
{
    KeyList<std::string_view> strings;
    KeyList<uint32_t> numbers;
    bool keyTrue = false;
    bool keyFalse = false;
    int positions = 0;

    void clear()
    {
        strings.clear();
        numbers.clear();
        keyTrue = false;
        keyFalse = false;
        positions = 0;
    }
};

uint32_t bitsOf(float value)
{
    // 0 and -0 are one key.
    if (value == 0.0f)
        value = 0.0f;
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

class Parser
{
public:
    // The sizes of the text's tables in the order they open: list values
    // and keyed fields. Checking notes them, building presizes with them.
    typedef std::vector<std::pair<int, int> > Sizes;

    // With a null state the text is checked (its keys included) and the
    // sizes noted; with a state the text, checked before with these sizes,
    // is built onto the state's stack.
    Parser(const void* text, int size, const lang::String& name, lua_State* state, Sizes& sizes) :
        m_begin(static_cast<const unsigned char*>(text)),
        m_at(m_begin),
        m_end(m_begin + size),
        m_name(name),
        m_state(state),
        m_line(1),
        m_token(TOKEN_END),
        m_tokenLine(1),
        m_sizes(sizes),
        m_nextSize(0)
    {
        // Levels never exceed the limit, so the sets of the open tables never move.
        if (m_state == nullptr)
            m_keys.reserve(TABLE_TEXT_MAX_NESTING);
    }

    // The top-level statements; in building mode each is assigned to the
    // table at targetIndex.
    void run(int targetIndex)
    {
        if (m_begin != m_end && *m_begin == CHUNK_SIGNATURE)
            refuse("a precompiled chunk is no table text");
        KeySet* keys = keySet(1);
        advance();
        while (m_token != TOKEN_END)
        {
            if (m_token != TOKEN_NAME)
                refuse("expected a field name");
            std::string_view name = m_text;
            if (keys != nullptr && !keys->strings.insert(name))
                refuse("a key given twice");
            advance();
            expect(TOKEN_EQUALS, "expected '=' after a field name");
            if (m_state != nullptr)
                lua_pushlstring(m_state, name.data(), name.size());
            value(1);
            if (m_state != nullptr)
                lua_rawset(m_state, targetIndex);
        }
    }

private:
    const unsigned char* m_begin;
    const unsigned char* m_at;
    const unsigned char* m_end;
    const lang::String& m_name;
    lua_State* m_state;
    int m_line;

    // The current token; m_text is its text (a string's without the quotes).
    Token m_token;
    std::string_view m_text;
    int m_tokenLine;

    // The keys of the open tables, by nesting level.
    std::vector<KeySet> m_keys;
    std::string m_scratch;
    Sizes& m_sizes;
    size_t m_nextSize;

    [[noreturn]] void refuse(const char* reason)
    {
        lang::throwError(LuaException(lang::Format("Table text {0} refused at line {1}: {2}", m_name,
                                                   lang::String(std::to_string(m_tokenLine).c_str()), reason)));
    }

    KeySet* keySet(int level)
    {
        if (m_state != nullptr)
            return nullptr;
        if (static_cast<int>(m_keys.size()) < level)
            m_keys.resize(level);
        KeySet* keys = &m_keys[level - 1];
        keys->clear();
        return keys;
    }

    void skipSpace()
    {
        while (m_at < m_end && isSpace(*m_at))
        {
            unsigned char c = *m_at++;
            if (c == '\n' || c == '\r')
            {
                // "\n\r" and "\r\n" end one line.
                if (m_at < m_end && (*m_at == '\n' || *m_at == '\r') && *m_at != c)
                    ++m_at;
                ++m_line;
            }
        }
    }

    void advance()
    {
        skipSpace();
        m_tokenLine = m_line;
        if (m_at == m_end)
        {
            m_token = TOKEN_END;
            m_text = std::string_view();
            return;
        }
        const unsigned char* start = m_at;
        unsigned char c = *m_at;
        if (isNameStart(c))
        {
            while (m_at < m_end && isNameChar(*m_at))
                ++m_at;
            m_text = view(start, m_at);
            if (m_text == "true")
                m_token = TOKEN_TRUE;
            else if (m_text == "false")
                m_token = TOKEN_FALSE;
            else if (m_text == "nil")
                m_token = TOKEN_NIL;
            else if (isReservedWord(m_text))
                refuse("a statement or expression is no table text");
            else
                m_token = TOKEN_NAME;
            return;
        }
        if (isDigit(c) || (c == '.' && m_at + 1 < m_end && isDigit(m_at[1])))
        {
            // As the interpreter's lexer takes a numeral.
            while (m_at < m_end && (isDigit(*m_at) || *m_at == '.'))
                ++m_at;
            if (m_at < m_end && (*m_at == 'e' || *m_at == 'E'))
            {
                ++m_at;
                if (m_at < m_end && (*m_at == '+' || *m_at == '-'))
                    ++m_at;
            }
            while (m_at < m_end && isNameChar(*m_at))
                ++m_at;
            m_text = view(start, m_at);
            if (!isDecimalNumeral(m_text))
                refuse("a malformed number");
            m_token = TOKEN_NUMERAL;
            return;
        }
        ++m_at;
        switch (c)
        {
        case '"':
            string(start);
            return;
        case '{':
            m_token = TOKEN_OPEN_BRACE;
            break;
        case '}':
            m_token = TOKEN_CLOSE_BRACE;
            break;
        case '[':
            m_token = TOKEN_OPEN_BRACKET;
            break;
        case ']':
            m_token = TOKEN_CLOSE_BRACKET;
            break;
        case '=':
            if (m_at < m_end && *m_at == '=')
                refuse("a statement or expression is no table text");
            m_token = TOKEN_EQUALS;
            break;
        case ',':
            m_token = TOKEN_COMMA;
            break;
        case '-':
            if (m_at < m_end && *m_at == '-')
                refuse("a comment is no table text");
            m_token = TOKEN_MINUS;
            break;
        case '/':
            m_token = TOKEN_SLASH;
            break;
        case '\'':
            refuse("strings are written in double quotes");
        default:
            refuse("a statement or expression is no table text");
        }
        m_text = view(start, m_at);
    }

    static std::string_view view(const unsigned char* from, const unsigned char* to)
    {
        return std::string_view(reinterpret_cast<const char*>(from), static_cast<size_t>(to - from));
    }

    // A double-quoted string; m_text becomes its text as written.
    void string(const unsigned char* quote)
    {
        const unsigned char* from = quote + 1;
        while (true)
        {
            if (m_at == m_end)
                refuse("a string without its closing quote");
            unsigned char c = *m_at;
            if (c == '"')
                break;
            if (c == '\n' || c == '\r')
                refuse("a line end in a string");
            if (c == 0)
                refuse("a zero byte in a string");
            if (c == '\\')
            {
                ++m_at;
                if (m_at == m_end || !(*m_at == '\\' || *m_at == '"' || *m_at == 'n' || *m_at == 'r'))
                    refuse("an escape other than \\\\ \\\" \\n and \\r");
            }
            ++m_at;
        }
        m_text = view(from, m_at);
        ++m_at;
        m_token = TOKEN_STRING;
    }

    void expect(Token token, const char* reason)
    {
        if (m_token != token)
            refuse(reason);
        advance();
    }

    void pushString(std::string_view text)
    {
        if (text.find('\\') == std::string_view::npos)
        {
            lua_pushlstring(m_state, text.data(), text.size());
            return;
        }
        m_scratch.clear();
        for (size_t i = 0; i < text.size(); ++i)
        {
            char c = text[i];
            if (c == '\\')
            {
                c = text[++i];
                if (c == 'n')
                    c = '\n';
                else if (c == 'r')
                    c = '\r';
            }
            m_scratch.push_back(c);
        }
        lua_pushlstring(m_state, m_scratch.data(), m_scratch.size());
    }

    // A number, from the current token on.
    float number()
    {
        bool negative = false;
        if (m_token == TOKEN_MINUS)
        {
            negative = true;
            advance();
        }
        if (m_token != TOKEN_NUMERAL)
            refuse("expected a number after '-'");
        std::string_view numeral = m_text;
        advance();
        if (m_token == TOKEN_SLASH)
        {
            // Only the writer's infinities and NaN: 1/0, -1/0 and 0/0.
            advance();
            bool zeroBelow = m_token == TOKEN_NUMERAL && m_text == "0";
            if (!zeroBelow || !(numeral == "1" || (numeral == "0" && !negative)))
                refuse("an expression is no table text");
            advance();
            if (numeral == "0")
                return std::numeric_limits<float>::quiet_NaN();
            return negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
        }
        char area[64];
        const char* digits = area;
        if (numeral.size() < sizeof(area))
        {
            std::memcpy(area, numeral.data(), numeral.size());
            area[numeral.size()] = 0;
        }
        else
        {
            m_scratch.assign(numeral.data(), numeral.size());
            digits = m_scratch.c_str();
        }
        float value = std::strtof(digits, nullptr);
        return negative ? -value : value;
    }

    // A value of a table at the given level; building mode pushes it.
    void value(int level)
    {
        switch (m_token)
        {
        case TOKEN_TRUE:
        case TOKEN_FALSE:
            if (m_state != nullptr)
                lua_pushboolean(m_state, m_token == TOKEN_TRUE);
            advance();
            return;
        case TOKEN_NIL:
            if (m_state != nullptr)
                lua_pushnil(m_state);
            advance();
            return;
        case TOKEN_STRING:
            if (m_state != nullptr)
                pushString(m_text);
            advance();
            return;
        case TOKEN_MINUS:
        case TOKEN_NUMERAL:
        {
            float v = number();
            if (m_state != nullptr)
                lua_pushnumber(m_state, v);
            return;
        }
        case TOKEN_OPEN_BRACE:
            if (level >= TABLE_TEXT_MAX_NESTING)
                refuse("tables nested too deep");
            table(level + 1);
            return;
        default:
            refuse("expected a value");
        }
    }

    // A key in brackets, from the token after "[" up to "]"; building mode pushes it.
    void bracketKey(KeySet* keys)
    {
        switch (m_token)
        {
        case TOKEN_STRING:
            if (keys != nullptr && !keys->strings.insert(m_text))
                refuse("a key given twice");
            if (m_state != nullptr)
                pushString(m_text);
            advance();
            break;
        case TOKEN_TRUE:
        case TOKEN_FALSE:
        {
            if (keys != nullptr)
            {
                bool& given = m_token == TOKEN_TRUE ? keys->keyTrue : keys->keyFalse;
                if (given)
                    refuse("a key given twice");
                given = true;
            }
            if (m_state != nullptr)
                lua_pushboolean(m_state, m_token == TOKEN_TRUE);
            advance();
            break;
        }
        case TOKEN_NIL:
            refuse("a nil key");
        case TOKEN_MINUS:
        case TOKEN_NUMERAL:
        {
            float key = number();
            if (std::isnan(key))
                refuse("a NaN key");
            if (keys != nullptr)
            {
                bool position = key >= 1.0f && key <= static_cast<float>(keys->positions) && key == std::floor(key);
                if (position || !keys->numbers.insert(bitsOf(key)))
                    refuse("a key given twice");
            }
            if (m_state != nullptr)
                lua_pushnumber(m_state, key);
            break;
        }
        default:
            refuse("expected a key");
        }
        expect(TOKEN_CLOSE_BRACKET, "expected ']' after a key");
    }

    // A table constructor at the given level, from its "{" on; building mode pushes the table.
    void table(int level)
    {
        KeySet* keys = keySet(level);
        const size_t sizeIndex = m_nextSize++;
        if (m_state != nullptr)
        {
            if (!lua_checkstack(m_state, 4))
                refuse("tables nested too deep");
            const std::pair<int, int> size = sizeIndex < m_sizes.size() ? m_sizes[sizeIndex] : std::make_pair(0, 0);
            lua_createtable(m_state, size.first, size.second);
        }
        else
        {
            m_sizes.emplace_back(0, 0);
        }
        advance();
        int positions = 0;
        int fields = 0;
        while (m_token != TOKEN_CLOSE_BRACE)
        {
            if (m_token == TOKEN_OPEN_BRACKET)
            {
                advance();
                bracketKey(keys);
                ++fields;
                expect(TOKEN_EQUALS, "expected '=' after a key");
                value(level);
                if (m_state != nullptr)
                    lua_rawset(m_state, -3);
            }
            else if (m_token == TOKEN_NAME)
            {
                std::string_view name = m_text;
                if (keys != nullptr && !keys->strings.insert(name))
                    refuse("a key given twice");
                ++fields;
                advance();
                expect(TOKEN_EQUALS, "a statement or expression is no table text");
                if (m_state != nullptr)
                    lua_pushlstring(m_state, name.data(), name.size());
                value(level);
                if (m_state != nullptr)
                    lua_rawset(m_state, -3);
            }
            else
            {
                ++positions;
                if (keys != nullptr)
                {
                    keys->positions = positions;
                    if (keys->numbers.contains(bitsOf(static_cast<float>(positions))))
                        refuse("a key given twice");
                }
                value(level);
                if (m_state != nullptr)
                    lua_rawseti(m_state, -2, positions);
            }
            if (m_token == TOKEN_COMMA)
                advance();
            else if (m_token != TOKEN_CLOSE_BRACE)
                refuse("expected ',' or '}'");
        }
        if (m_state == nullptr)
            m_sizes[sizeIndex] = std::make_pair(positions, fields);
        advance();
    }
};

[[noreturn]] void refuseLength(const lang::String& name)
{
    lang::throwError(LuaException(lang::Format("Table text {0} refused at line 1: longer than {1} bytes", name,
                                               lang::String(std::to_string(TABLE_TEXT_MAX_BYTES).c_str()))));
}

} // namespace

void LuaTableReader::check(const void* text, int size, const lang::String& name)
{
    if (size > TABLE_TEXT_MAX_BYTES)
        refuseLength(name);
    Parser::Sizes sizes;
    Parser parser(text, size < 0 ? 0 : size, name, nullptr, sizes);
    parser.run(0);
}

void LuaTableReader::read(LuaTable& into, const void* text, int size, const lang::String& name)
{
    if (size > TABLE_TEXT_MAX_BYTES)
        refuseLength(name);
    if (!into.isBound())
        lang::throwError(LuaException(lang::Format("Table text {0} read into a table that is not bound", name)));
    // Checked whole first, so a refused text assigns nothing.
    Parser::Sizes sizes;
    Parser(text, size < 0 ? 0 : size, name, nullptr, sizes).run(0);

    lua_State* L = into.getLuaState()->getState();
    LuaStackRestore restore(L);
    LuaState::checkStack(L, 4);
    LuaState::pushTable(L, &into);
    Parser(text, size < 0 ? 0 : size, name, L, sizes).run(lua_gettop(L));
}

} // namespace lua
