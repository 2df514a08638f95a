#ifndef IO_PATHNAME_H
#define IO_PATHNAME_H

#include "lang/String.h"

namespace io
{

/**
 * Path parser and joiner. Turns a path, or a base path and a name, into one
 * normalized path text (backslashes become '/', segments "." and ".." are
 * folded) and splits it into drive, directory, base name and extension.
 *
 * A plain value: all its text lives in a fixed buffer inside the object, so
 * building, copying and parsing never touch the heap. Parts that are absent
 * are empty texts. Failures throw io::IOException.
 */
class PathName
{
public:
    /** Size of the buffer that holds the path text and its parts. */
    enum { BUFFER_SIZE = 500 };

    /** The empty path. */
    PathName();

    /** Parses path alone. */
    explicit PathName(const char* path);

    /** Joins base and name with one '/' and parses the result; a null name parses base alone. */
    PathName(const char* base, const char* name);

    /** Parses path (up to its first zero byte); 250 or more characters throw. */
    explicit PathName(const lang::String& path);

    /**
     * Joins base and name with one '/' (none when base is empty or already
     * ends in a separator) and parses the result. A base of 250 or more
     * characters, or a name longer than 252 minus the base's length, throws.
     */
    PathName(const lang::String& base, const lang::String& name);

    /** Joins the path texts of base and name. */
    PathName(const PathName& base, const PathName& name);

    PathName(const PathName& other);
    PathName& operator=(const PathName& other);

    /** The whole normalized path. */
    const char* toString() const        { return m_path; }
    /** Up to and including the first ':'. */
    const char* drive() const           { return m_drive; }
    /** Up to and including the last '/' after the drive. */
    const char* directory() const       { return m_directory; }
    /** The file name without its extension. */
    const char* basename() const        { return m_basename; }
    /** From the last '.' of the file name to its end. */
    const char* extension() const       { return m_extension; }

    /** basename() followed by extension(). */
    lang::String filename() const;

    /**
     * The path without one trailing '/', cut at its last '/'; the empty
     * path when no '/' remains. The parent of a/b/c.png is a/b.
     */
    PathName parent() const;

    /**
     * Whether name, joined to a folder, stays inside it: the name is not
     * absolute, carries no drive (no ':') and has no ".." segment, with
     * both '/' and '\' taken as separators.
     */
    static bool staysInside(const lang::String& name);

private:
    char* m_path;
    char* m_drive;
    char* m_directory;
    char* m_basename;
    char* m_extension;
    int m_used;
    char m_buffer[BUFFER_SIZE];

    void parse(const char* base, const char* name);
    char* allocate(long long count);
    char* copyPart(const char* begin, int length);
    void fold();
    void copyFrom(const PathName& other);
};

} // io

#endif // IO_PATHNAME_H
