/*
 * Joins, normalizes and splits path texts inside a fixed buffer. The constructors hand plain C
 * texts to parse(), which joins them, turns backslashes into '/', lets fold() remove dot segments
 * and only then copies the parts out behind the path. Each piece of the buffer comes from
 * allocate(), which throws when the space runs out. The part pointers lead into the object's own
 * buffer, so copying has to rebase them.
 */
#include "io/PathName.h"
#include "io/IOException.h"
#include "lang/Format.h"
#include "lang/throwError.h"
#include <cstring>

namespace io
{

namespace
{

// Longest String path, and longest base of a joined String path.
const int MAX_STRING_PATH = 249;
// Longest base plus name of a joined String path.
const int MAX_STRING_JOIN = 252;

} // namespace

PathName::PathName()
{
    parse("", nullptr);
}

PathName::PathName(const char* path)
{
    parse(path ? path : "", nullptr);
}

PathName::PathName(const char* base, const char* name)
{
    parse(base ? base : "", name);
}

PathName::PathName(const lang::String& path)
{
    if ((int)std::strlen(path.c_str()) > MAX_STRING_PATH)
        lang::throwError(IOException(lang::Format("Too long path name: \"{0}\"", path)));
    parse(path.c_str(), nullptr);
}

PathName::PathName(const lang::String& base, const lang::String& name)
{
    const int baseLength = (int)std::strlen(base.c_str());
    const int nameLength = (int)std::strlen(name.c_str());
    // The first test keeps the difference positive: a base of 200 characters leaves 52 for the
    // name, the longest base of 249 leaves 3.
    if (baseLength > MAX_STRING_PATH || nameLength > MAX_STRING_JOIN - baseLength)
        lang::throwError(IOException(lang::Format("Too long path name: \"{0}\" and \"{1}\"", base, name)));
    parse(base.c_str(), name.c_str());
}

PathName::PathName(const PathName& base, const PathName& name)
{
    parse(base.toString(), name.toString());
}

PathName::PathName(const PathName& other)
{
    copyFrom(other);
}

PathName& PathName::operator=(const PathName& other)
{
    if (this != &other)
        copyFrom(other);
    return *this;
}

// Each pointer is moved to the same offset in this object's buffer; copied as it is, it would
// dangle once other is gone. Bytes past m_used hold nothing and are skipped. memcpy needs separate
// buffers, hence the self-assignment test in operator=.
void PathName::copyFrom(const PathName& other)
{
    m_used = other.m_used;
    std::memcpy(m_buffer, other.m_buffer, m_used);
    m_path = m_buffer + (other.m_path - other.m_buffer);
    m_drive = m_buffer + (other.m_drive - other.m_buffer);
    m_directory = m_buffer + (other.m_directory - other.m_buffer);
    m_basename = m_buffer + (other.m_basename - other.m_buffer);
    m_extension = m_buffer + (other.m_extension - other.m_buffer);
}

// Takes the next count bytes of the buffer, zeroed, so a text copied in with one byte to spare is
// already terminated. The test subtracts from the buffer size instead of adding to m_used, so a
// huge count cannot overflow it.
char* PathName::allocate(long long count)
{
    if (count < 0 || count > BUFFER_SIZE - m_used)
    {
        const double needed = (double)m_used + (double)count;
        lang::throwError(IOException(lang::Format(
            "Path name buffer overflow, {0} bytes. Initial path name was \"{1}\".", needed, m_path)));
    }
    char* p = m_buffer + m_used;
    std::memset(p, 0, count);
    m_used += count;
    return p;
}

char* PathName::copyPart(const char* begin, int length)
{
    char* p = allocate(length + 1);
    std::memcpy(p, begin, length);
    return p;
}

void PathName::parse(const char* base, const char* name)
{
    // With a non-empty base one leading separator is dropped, so "a" and "/b" give "a/b". With an
    // empty base it stays and the path remains absolute.
    if (name != nullptr && base[0] != 0 && (name[0] == '/' || name[0] == '\\'))
        ++name;

    m_used = 0;
    // One zero byte serves as the empty text for every absent part. It also gives m_path a valid
    // text before a later allocate() may put it into its message.
    m_path = allocate(1);
    m_drive = m_path;
    m_directory = m_path;
    m_basename = m_path;
    m_extension = m_path;

    // The joined text. Lengths are measured without limit, so that a text
    // too long for the buffer fails the reservation instead of wrapping.
    const size_t baseLength = std::strlen(base);
    const size_t nameLength = name ? std::strlen(name) : 0;
    // The 2 extra bytes are for the separator that may be inserted and the terminating zero.
    char* path = allocate((long long)baseLength + (long long)nameLength + 2);
    std::memcpy(path, base, baseLength);
    if (name != nullptr)
    {
        size_t k = baseLength;
        if (baseLength > 0 && base[baseLength - 1] != '/' && base[baseLength - 1] != '\\')
            path[k++] = '/';
        std::memcpy(path + k, name, nameLength);
    }
    for (char* c = path; *c; ++c)
    {
        if (*c == '\\')
            *c = '/';
    }
    m_path = path;
    // Folding comes before the split because the parts are copies and would not follow a later
    // change of the path.
    fold();

    const char* rest = m_path;
    const char* colon = std::strchr(rest, ':');
    if (colon != nullptr)
    {
        m_drive = copyPart(rest, (int)(colon - rest) + 1);
        rest = colon + 1;
    }
    const char* slash = std::strrchr(rest, '/');
    if (slash != nullptr)
    {
        m_directory = copyPart(rest, (int)(slash - rest) + 1);
        rest = slash + 1;
    }
    // The search starts after the last '/', so a dot in a folder name starts no extension. For
    // "a.b/c.tar.gz" the base name is "c.tar" and the extension ".gz".
    const char* dot = std::strrchr(rest, '.');
    if (dot != nullptr)
    {
        m_basename = copyPart(rest, (int)(dot - rest));
        m_extension = copyPart(dot, (int)std::strlen(dot));
    }
    else if (*rest != 0)
    {
        m_basename = copyPart(rest, (int)std::strlen(rest));
    }
}

void PathName::fold()
{
    // Works on whole segments: "x/./" loses "./", "x/y/../" loses "y/../".
    // A path that starts with "../" cannot be folded further, and a last
    // segment of one or two dots is left as it stands.
    char* s = m_path;
    int length = (int)std::strlen(s);
    int start = 0;
    while (start < length)
    {
        int end = start;
        while (end < length && s[end] != '/')
            ++end;
        if (end == length)
            break;

        int removeFrom = -1;
        const int segment = end - start;
        if (segment == 1 && s[start] == '.')
        {
            removeFrom = start;
        }
        else if (segment == 2 && s[start] == '.' && s[start + 1] == '.')
        {
            if (start == 0)
                break;
            // The segment before, from just after the '/' that precedes it
            // (or the start of the text) to the '/' before "..".
            removeFrom = start - 1;
            while (removeFrom > 0 && s[removeFrom - 1] != '/')
                --removeFrom;
        }

        if (removeFrom < 0)
        {
            start = end + 1;
            continue;
        }
        const int removed = end + 1 - removeFrom;
        // In "a/b/../c.png" removeFrom is 2 and end is 6, so 5 characters go and "a/c.png" is
        // left. Zeroing the freed tail also terminates the shorter text.
        std::memmove(s + removeFrom, s + end + 1, length - (end + 1));
        std::memset(s + length - removed, 0, removed);
        length -= removed;
        // Scanning resumes at the cut, because the segment that moved there may be a dot segment
        // too: "a/b/../../c" becomes "a/../c" and then "c".
        start = removeFrom;
    }
}

lang::String PathName::filename() const
{
    return lang::String(m_basename) + m_extension;
}

PathName PathName::parent() const
{
    char text[BUFFER_SIZE];
    std::strcpy(text, m_path);
    size_t length = std::strlen(text);
    // Without this the cut below would only remove the trailing '/': "a/b/" has to give "a", not
    // "a/b".
    if (length > 0 && text[length - 1] == '/')
        text[--length] = 0;
    char* slash = std::strrchr(text, '/');
    if (slash == nullptr)
        return PathName();
    *slash = 0;
    return PathName(text);
}

bool PathName::staysInside(const lang::String& name)
{
    // The name is judged as written, without folding, so "a/../b" is refused although it would
    // fold to "b".
    const char* s = name.c_str();
    const int length = name.length();
    if (length > 0 && (s[0] == '/' || s[0] == '\\'))
        return false;
    int start = 0;
    for (int i = 0; i <= length; ++i)
    {
        // A separator is assumed after the last character, so the last segment is tested like the
        // others: "a/.." fails at i = 4.
        const char c = i < length ? s[i] : '/';
        if (c == ':')
            return false;
        if (c == '/' || c == '\\')
        {
            if (i - start == 2 && s[start] == '.' && s[start + 1] == '.')
                return false;
            start = i + 1;
        }
    }
    return true;
}

} // io
