/*
 * Turns an index text into a table from member path to bundle path, offset and size, and answers
 * lookups from it. parseIndex() loads the whole text, lets a FieldReader cut it into fields, and
 * passes each group of four to addFile(), which fills m_files. The getters go through find(), so
 * an absent name fails the same way in each. Lookups must use the joined form of the path that
 * parseIndex() stored as the key.
 */
#include "io/FileBundle.h"
#include "io/ByteArrayInputStream.h"
#include "io/DataCorruptedException.h"
#include "io/FileInputStream.h"
#include "io/PathName.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/Integer.h"
#include "lang/throwError.h"
#include <cstring>

namespace io
{

namespace
{

/** Fields of an index text separated by runs of ',' and line feeds. */
class FieldReader
{
public:
    // Keeps only a pointer into the text, so the buffer must outlive the reader and end in a zero
    // byte.
    explicit FieldReader(const char* text) :
        m_next(text)
    {
    }

    /** The next field into field; false when the fields have run out. */
    bool next(lang::String& field)
    {
        // A run of separators counts as one, so a field is never empty: "a,,5" yields "a" and then
        // "5", and a value left out shifts the later ones forward.
        while (*m_next == ',' || *m_next == '\n')
            ++m_next;
        if (*m_next == 0)
            return false;
        const char* start = m_next;
        while (*m_next != 0 && *m_next != ',' && *m_next != '\n')
            ++m_next;
        field.assign(start, static_cast<unsigned int>(m_next - start));
        return true;
    }

private:
    const char* m_next;
};

[[noreturn]] void throwCorrupted()
{
    lang::throwError(DataCorruptedException(lang::Format("FileBundle corrupted")));
}

} // namespace

FileBundle::FileBundle()
{
}

FileBundle::~FileBundle()
{
}

void FileBundle::parseIndex(const lang::String& indexFile, const lang::String& basePath)
{
    FileInputStream in(indexFile);
    parseIndex(in, basePath);
}

void FileBundle::parseIndex(InputStream& in, const lang::String& basePath)
{
    // The whole text, zero-terminated.
    ByteArrayInputStream content(in);
    lang::Array<char> text;
    // The extra zero byte is what stops FieldReader; it also gives an empty stream a valid, empty
    // text.
    text.resize(content.size() + 1, 0);
    if (content.size() > 0)
        std::memcpy(text.data(), content.data(), static_cast<size_t>(content.size()));

    FieldReader fields(text.data());
    lang::String bundle;
    lang::String member;
    lang::String offset;
    lang::String size;
    // The first bundle path is read ahead of the loop, so an index without fields is an error,
    // while running out of fields after a complete record ends the loop normally.
    if (!fields.next(bundle))
        throwCorrupted();
    do
    {
        // For "a.bin,b.png,0,120" the loop adds b.png in a.bin at offset 0 with size 120; without
        // the 120 it throws.
        if (!fields.next(member) || !fields.next(offset) || !fields.next(size))
            throwCorrupted();
        // Both paths are joined before addFile() runs, so a path that fails to join adds nothing
        // of its record.
        const PathName bundlePath(basePath, bundle);
        const PathName memberPath(basePath, member);
        addFile(memberPath.toString(), bundlePath.toString(),
                lang::Integer::parse(offset.c_str()), lang::Integer::parse(size.c_str()));
    } while (fields.next(bundle));
}

void FileBundle::addFile(const lang::String& name, const lang::String& bundle, int offset, int size)
{
    m_files.put(name, FileDescriptor(bundle, offset, size));
}

bool FileBundle::containsFile(const lang::String& name) const
{
    if (m_files.size() == 0)
        return false;
    return m_files.containsKey(name);
}

const FileDescriptor& FileBundle::find(const lang::String& name) const
{
    // Checked before get(), so an absent name ends in the exception and never reaches the table's
    // own handling of a missing key.
    if (!containsFile(name))
        lang::throwError(lang::Exception(lang::Format("File not found in bundle")));
    return m_files.get(name);
}

const lang::String& FileBundle::getBundle(const lang::String& name) const
{
    return find(name).bundle;
}

int FileBundle::getOffset(const lang::String& name) const
{
    return find(name).offset;
}

int FileBundle::getSize(const lang::String& name) const
{
    return find(name).size;
}

FileBundle::Iterator FileBundle::begin() const
{
    return m_files.begin();
}

FileBundle::Iterator FileBundle::end() const
{
    return m_files.end();
}

void FileBundle::generateBundle(const lang::String& /*basePath*/, const lang::String& /*indexFile*/,
                                const lang::String& /*bundleFile*/, const lang::String& /*extension*/,
                                const lang::Array<lang::String>& /*files*/)
{
}

} // io
