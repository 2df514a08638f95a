#ifndef IO_PROPERTYPARSER_H
#define IO_PROPERTYPARSER_H

#include "lang/Array.h"
#include "lang/Object.h"
#include "lang/String.h"
#include "math/float2.h"
#include "math/float3.h"
#include "math/float4.h"

namespace io
{

/**
 * A property set: a named text of "key = value" lines with "--" comments.
 *
 * The text is split into pairs once, at construction or reset(); keys are
 * lower-cased when read, so lookups take lower-case keys. Pairs are kept
 * sorted by key and looked up by binary search.
 *
 * Grammar (after the comments are removed): white space (space, tab, line
 * feed, vertical tab, form feed, carriage return) may separate the key, the
 * "=" and the value, line ends included. A key runs up to white space, "="
 * or the end; the value starts at the first non-blank character after the
 * "=" (also on a later line) and runs to the line end or ";", without its
 * trailing white space.
 *
 * Every failure is an io::IOException naming the key and the set. The
 * parser has one scratch buffer that every lookup and iteration step
 * overwrites, so even the const operations must not run on two threads at
 * once, and a pointer from getString(), key() or value() must be used
 * before the next call on the same parser.
 */
class PropertyParser :
    public lang::Object
{
public:
    /** One key and its value. */
    class Pair
    {
    public:
        lang::String key;
        lang::String value;

        Pair();
        Pair(const lang::String& key, const lang::String& value);
        ~Pair();

        /** By key: bytes compared as unsigned, a shorter key before a longer one it starts. */
        bool operator<(const Pair& other) const     {return key < other.key;}
    };

    /** A position in the text; yields the pairs in text order, repeated keys included. */
    class ConstIterator
    {
    public:
        ConstIterator(const PropertyParser* parser, int position, int line);

        /** Moves to the next pair, or to the end. */
        ConstIterator& operator++();

        /** Compares the position, then the parser. */
        bool operator!=(const ConstIterator& other) const;

        /** The current key (in the parser's scratch). */
        const char* key() const;
        /** The current value (in the parser's scratch). */
        const char* value() const;

    private:
        const PropertyParser* m_parser;
        int m_position;
        int m_line;
    };

    /** Empty text and name, no pairs. */
    PropertyParser();

    /** reset(text, name); a failure releases everything built and propagates. */
    PropertyParser(const lang::String& text, const lang::String& name);

    ~PropertyParser() override;

    /**
     * Replaces the text, the name and the pairs. A key without "=" throws
     * "Missing \"{0}=<value>\" on line {1} of property set \"{2}\":\n{3}";
     * the text and name are then already replaced, and the pairs read before
     * the failing one are kept, unsorted.
     */
    void reset(const lang::String& text, const lang::String& name);

    /** On success out holds the value and a NUL, and the result is true; else out is left alone. */
    bool get(const char* key, lang::Array<char>& out) const;

    /** Whether the key is present. */
    bool hasKey(const char* key) const;

    /** The value in the scratch, or null when the key is absent. */
    const char* getString(const char* key) const;

    /** The value as a whole number; absent keys, malformed and fractional numbers throw. */
    int getInt(const char* key) const;
    /** The value as a number; an absent key or a malformed number throws. */
    float getFloat(const char* key) const;
    /** Two numbers read one after another (a short list repeats its last number). */
    math::float2 getFloat2(const char* key) const;
    /** Three numbers read one after another. */
    math::float3 getFloat3(const char* key) const;
    /** Four numbers read one after another. */
    math::float4 getFloat4(const char* key) const;
    /**
     * "enabled", "true", "1", "yes" (any case) give true; "disabled",
     * "false", "0", "no" give false; anything else throws.
     */
    bool getBoolean(const char* key) const;

    /** The first pair in text order. */
    ConstIterator begin() const;
    /** Past the last pair. */
    ConstIterator end() const;

    /** The set's name, as the failure messages give it. */
    const lang::String& name() const            {return m_name;}
    /** The sorted pairs. */
    const lang::Array<Pair>& pairs() const      {return m_pairs;}

    /** Lower-cases the letters A-Z of the array; other bytes stay. */
    static void toLowerCase(lang::Array<char>& chars);

private:
    friend class ConstIterator;

    lang::String m_text;
    int m_length;
    lang::String m_name;
    mutable lang::Array<char> m_scratch;
    lang::Array<Pair> m_pairs;

    /** Skips white space, counting line ends; true when a character remains. */
    bool skipSpace(int& position, int& line) const;
    /** Moves to the next line end, which stays unread; counts one line; true when characters remain. */
    bool skipLine(int& position, int& line) const;
    /** Whether "--" starts at the position. */
    bool isComment(int position) const;
    /** Skips white space and comment lines; true when a pair starts at the position. */
    bool skipComments(int& position, int& line) const;
    void parseKey(int& position, int& line, lang::Array<char>& out) const;
    void parseValue(int& position, int& line, lang::Array<char>& out) const;
    /** Reads one pair into out: key, NUL, value, NUL. */
    void parsePair(int& position, int& line, lang::Array<char>& out) const;

    /** Looks the key up into the scratch; throws the missing-key message of its family when absent. */
    const char* require(const char* key, const char* missingMessage) const;
    void scanNumbers(const char* key, const char* failMessage, float* values, int count) const;
    static bool isSpace(char c);
};

} // io

#endif // IO_PROPERTYPARSER_H
