/*
 * Turns a text of "key = value" pairs into a sorted array and answers typed lookups from it.
 * reset() strips the comments, walks the text with a ConstIterator, stores each pair and sorts
 * them by key. The iterator leaves the reading to parsePair(), which writes key and value into the
 * parser's scratch buffer. Lookups go through get(), a binary search that copies the value out,
 * and the typed getters convert that copy. Iteration and most lookups share the scratch, so each
 * step replaces the result of the one before.
 */
#include "io/PropertyParser.h"
#include "io/IOException.h"
#include "lang/Format.h"
#include "lang/algorithm.h"
#include "lang/throwError.h"
#include <cstring>

namespace io
{

namespace
{

/** Order of a stored key against a key given as C text: unsigned bytes, then length. */
int compareKey(const lang::String& stored, const char* key, int keyLength)
{
    // This order has to agree with Pair's operator<, by which the array is sorted, or the binary
    // search would miss keys. Stored "size" against "sizes" matches over 4 bytes and then gives 4
    // - 5 = -1, so it comes first.
    const int n = stored.length() < keyLength ? stored.length() : keyLength;
    const int c = std::memcmp(stored.c_str(), key, static_cast<size_t>(n));
    if (c != 0)
        return c;
    return stored.length() - keyLength;
}

char lowerCase(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

// ---- Pair

PropertyParser::Pair::Pair()
{
}

PropertyParser::Pair::Pair(const lang::String& k, const lang::String& v) :
    key(k),
    value(v)
{
}

PropertyParser::Pair::~Pair()
{
}

// ---- ConstIterator

PropertyParser::ConstIterator::ConstIterator(const PropertyParser* parser, int position, int line) :
    m_parser(parser),
    m_position(position),
    m_line(line)
{
}

// When no pair is left, the iterator takes the null parser and position 0 of end(), which is what
// stops a loop. Advancing an iterator that is already at the end changes nothing.
PropertyParser::ConstIterator& PropertyParser::ConstIterator::operator++()
{
    if (m_parser == nullptr)
        return *this;
    if (m_parser->skipComments(m_position, m_line))
    {
        m_parser->parsePair(m_position, m_line, m_parser->m_scratch);
    }
    else
    {
        m_parser = nullptr;
        m_position = 0;
    }
    return *this;
}

bool PropertyParser::ConstIterator::operator!=(const ConstIterator& other) const
{
    return m_position != other.m_position || m_parser != other.m_parser;
}

// Must not be called on an end iterator, whose parser is null; the same holds for value().
const char* PropertyParser::ConstIterator::key() const
{
    return m_parser->m_scratch.data();
}

const char* PropertyParser::ConstIterator::value() const
{
    const char* key = m_parser->m_scratch.data();
    // The value starts right behind the key's NUL: for the key "size" that is at offset 5.
    return key + std::strlen(key) + 1;
}

// ---- PropertyParser

PropertyParser::PropertyParser() :
    m_length(0)
{
}

PropertyParser::PropertyParser(const lang::String& text, const lang::String& name) :
    m_length(0)
{
    reset(text, name);
}

PropertyParser::~PropertyParser()
{
}

bool PropertyParser::isSpace(char c)
{
    // Tab to carriage return are five adjacent codes. NUL is not a space, and the trimming in
    // parseValue() depends on that.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

void PropertyParser::reset(const lang::String& text, const lang::String& name)
{
    // Comment removal: from "--" up to the line end, which stays. The text
    // ends at its first NUL.
    const char* src = text.c_str();
    const int srcLength = text.length();
    lang::String stripped;
    for (int i = 0; i < srcLength && src[i] != 0; ++i)
    {
        if (src[i] == '-' && i + 1 < srcLength && src[i + 1] == '-')
        {
            // Stops one character before the line end, which the outer loop then copies, so the
            // line numbers in messages still fit the original text. A "--" inside a value starts a
            // comment as well: "a = x--y" leaves "x".
            while (i + 1 < srcLength && src[i + 1] != '\n' && src[i + 1] != 0)
                ++i;
            continue;
        }
        stripped.append(1, src[i]);
    }

    m_text = stripped;
    m_length = m_text.length();
    // Text and name are set before the walk because parsePair() reads the text and puts both into
    // its message.
    m_name = name;

    m_pairs.clear();
    for (ConstIterator it = begin(); it != end(); ++it)
        m_pairs.add(Pair(it.key(), it.value()));
    // get() relies on this order. Repeated keys are all kept and end up side by side.
    lang::quicksort(m_pairs.begin(), m_pairs.end());
}

bool PropertyParser::skipSpace(int& position, int& line) const
{
    const char* text = m_text.c_str();
    while (position < m_length && isSpace(text[position]))
    {
        // This is the one place where line ends are counted; the other readers stop in front of
        // them, so none is counted twice.
        if (text[position] == '\n')
            ++line;
        ++position;
    }
    return position < m_length && text[position] != 0;
}

bool PropertyParser::skipLine(int& position, int& /*line*/) const
{
    // The line end stays unread: skipSpace() counts it when it passes it.
    const char* text = m_text.c_str();
    while (position < m_length && text[position] != '\n' && text[position] != 0)
        ++position;
    return position < m_length && text[position] != 0;
}

bool PropertyParser::isComment(int position) const
{
    const char* text = m_text.c_str();
    return position + 1 < m_length && text[position] == '-' && text[position + 1] == '-';
}

bool PropertyParser::skipComments(int& position, int& line) const
{
    for (;;)
    {
        if (!skipSpace(position, line))
            return false;
        if (!isComment(position))
            return true;
        skipLine(position, line);
    }
}

void PropertyParser::parseKey(int& position, int& /*line*/, lang::Array<char>& out) const
{
    const char* text = m_text.c_str();
    while (position < m_length && text[position] != 0 && text[position] != '=' && !isSpace(text[position]))
    {
        out.add(lowerCase(text[position]));
        ++position;
    }
}

void PropertyParser::parseValue(int& position, int& /*line*/, lang::Array<char>& out) const
{
    const char* text = m_text.c_str();
    while (position < m_length && text[position] != 0 && text[position] != '\n' && text[position] != ';')
    {
        out.add(text[position]);
        ++position;
    }
    // Also drops the carriage return of a CR LF line end. With an empty value the trimming stops
    // at the NUL that parsePair() put after the key, so it cannot eat into the key.
    while (out.size() > 0 && isSpace(out.last()))
        out.resize(out.size() - 1);
}

void PropertyParser::parsePair(int& position, int& line, lang::Array<char>& out) const
{
    out.clear();
    skipSpace(position, line);
    parseKey(position, line, out);
    // Ends the key before the check below, whose message prints the scratch as C text.
    out.add(0);

    skipSpace(position, line);
    if (position >= m_length || m_text.c_str()[position] != '=')
    {
        lang::throwError(IOException(lang::Format(
            "Missing \"{0}=<value>\" on line {1} of property set \"{2}\":\n{3}",
            out.data(), line, m_name, m_text)));
    }
    ++position;
    // Blanks after the sign are skipped, the line end is not: a key with an
    // empty value keeps it empty instead of taking the next line as its value.
    const char* text = m_text.c_str();
    while (position < m_length && text[position] != '\n' && isSpace(text[position]))
        ++position;

    parseValue(position, line, out);
    out.add(0);
}

bool PropertyParser::get(const char* key, lang::Array<char>& out) const
{
    const int keyLength = static_cast<int>(std::strlen(key));
    int low = 0;
    int n = m_pairs.size();
    // Pairs before low are smaller than the key, pairs from low + n on are not. With keys a, c, e
    // and a search for c, n goes from 3 to 1, then a is passed and low ends at 1.
    while (n > 0)
    {
        const int half = n / 2;
        if (compareKey(m_pairs[low + half].key, key, keyLength) < 0)
        {
            low = low + half + 1;
            n = n - half - 1;
        }
        else
        {
            n = half;
        }
    }
    // low equals the size when every stored key is smaller or the set is empty, so the bound is
    // tested before the pair is read.
    if (low >= m_pairs.size() || compareKey(m_pairs[low].key, key, keyLength) != 0)
        return false;

    const lang::String& value = m_pairs[low].value;
    out.resize(value.length() + 1);
    std::memcpy(out.data(), value.c_str(), static_cast<size_t>(value.length()) + 1);
    return true;
}

bool PropertyParser::hasKey(const char* key) const
{
    return get(key, m_scratch);
}

const char* PropertyParser::getString(const char* key) const
{
    return get(key, m_scratch) ? m_scratch.data() : nullptr;
}

const char* PropertyParser::require(const char* key, const char* missingMessage) const
{
    if (!get(key, m_scratch))
        lang::throwError(IOException(lang::Format(missingMessage, key, m_name)));
    return m_scratch.data();
}

float PropertyParser::getFloat(const char* key) const
{
    const char* value = require(key, "Failed to parse number, no key {0} in \"{1}\"");
    int err = 0;
    const double d = lang::String::scanDouble(value, nullptr, &err);
    if (err != 0)
        lang::throwError(IOException(lang::Format("Failed to parse number {0} from \"{1}\"", key, m_name)));
    return static_cast<float>(d);
}

int PropertyParser::getInt(const char* key) const
{
    const char* value = require(key, "Failed to parse number, no key {0} in \"{1}\"");
    int err = 0;
    const double d = lang::String::scanDouble(value, nullptr, &err);
    if (err != 0)
        lang::throwError(IOException(lang::Format("Failed to parse integer {0} from \"{1}\"", key, m_name)));
    // Outside the int range (infinity and NaN included) the truncation
    // itself would be undefined: such a value is not a whole int either.
    if (!(d > -2147483649.0 && d < 2147483648.0) || static_cast<double>(static_cast<int>(d)) != d)
    {
        lang::throwError(IOException(lang::Format(
            "Failed to parse integer {0} from \"{1}\" (number is not integer)", key, m_name)));
    }
    return static_cast<int>(d);
}

void PropertyParser::scanNumbers(const char* key, const char* failMessage, float* values, int count) const
{
    const char* text = require(key, "Failed to parse number, no key {0} in \"{1}\"");
    for (int i = 0; i < count; ++i)
    {
        // Each scan starts where the last one stopped. The text lies in the scratch, so no other
        // lookup may be made inside this loop. A failure leaves the earlier values already
        // written.
        const char* end = text;
        int err = 0;
        const double d = lang::String::scanDouble(text, &end, &err);
        if (err != 0)
            lang::throwError(IOException(lang::Format(failMessage, key, m_name)));
        values[i] = static_cast<float>(d);
        text = end;
    }
}

math::float2 PropertyParser::getFloat2(const char* key) const
{
    float v[2];
    scanNumbers(key, "Failed to parse 2-vector {0} from  \"{1}\"", v, 2);
    return math::float2(v[0], v[1]);
}

math::float3 PropertyParser::getFloat3(const char* key) const
{
    float v[3];
    scanNumbers(key, "Failed to parse 3-vector {0} from  \"{1}\"", v, 3);
    return math::float3(v[0], v[1], v[2]);
}

math::float4 PropertyParser::getFloat4(const char* key) const
{
    float v[4];
    scanNumbers(key, "Failed to parse 4-vector {0} from  \"{1}\"", v, 4);
    return math::float4(v[0], v[1], v[2], v[3]);
}

bool PropertyParser::getBoolean(const char* key) const
{
    require(key, "Failed to parse boolean, no key {0} in \"{1}\"");
    // Only the copy in the scratch is changed; the stored value keeps its case.
    toLowerCase(m_scratch);
    const char* value = m_scratch.data();
    static const char* const s_true[] = {"enabled", "true", "1", "yes"};
    static const char* const s_false[] = {"disabled", "false", "0", "no"};
    for (const char* word : s_true)
    {
        if (std::strcmp(value, word) == 0)
            return true;
    }
    for (const char* word : s_false)
    {
        if (std::strcmp(value, word) == 0)
            return false;
    }
    lang::throwError(IOException(lang::Format("Failed to parse boolean {0} from \"{1}\"", key, m_name)));
}

PropertyParser::ConstIterator PropertyParser::begin() const
{
    ConstIterator it(this, 0, 1);
    ++it;
    return it;
}

PropertyParser::ConstIterator PropertyParser::end() const
{
    // The line takes no part in comparisons, so -1 has no effect on them.
    return ConstIterator(nullptr, 0, -1);
}

void PropertyParser::toLowerCase(lang::Array<char>& chars)
{
    for (int i = 0; i < chars.size(); ++i)
        chars[i] = lowerCase(chars[i]);
}

} // io
