#ifndef IO_FILEBUNDLE_H
#define IO_FILEBUNDLE_H

#include "io/FileDescriptor.h"
#include "lang/Array.h"
#include "lang/Hash.h"
#include "lang/Hashtable.h"
#include "lang/Object.h"
#include "lang/String.h"

namespace io
{

class InputStream;

/**
 * File bundle index: for each member file packed into a bundle file, the
 * bundle that holds it and the member's offset and size there, keyed by the
 * member's full path.
 *
 * Index text ("bundleIndex.idx"): fields separated by runs of ',' and line
 * feeds (leading separators skipped; carriage returns are no separators),
 * taken four at a time: bundle path, member path (both relative to the base
 * path), decimal offset, decimal size. Numbers follow lang::Integer::parse,
 * so a field without digits is 0 and a trailing carriage return is harmless.
 */
class FileBundle :
    public lang::Object
{
public:
    typedef lang::Hashtable<lang::String, FileDescriptor, lang::Hash<lang::String> > Table;
    typedef lang::HashtableIterator<lang::String, FileDescriptor> Iterator;

    /** An empty index. */
    FileBundle();
    ~FileBundle() override;

    /**
     * Reads indexFile whole through io::FileInputStream (the Java side) and
     * adds its records; see parseIndex(InputStream&, ...).
     */
    void parseIndex(const lang::String& indexFile, const lang::String& basePath);

    /**
     * Reads an index text from in (to its end; the text ends at its first NUL
     * byte) and adds every record, both paths joined to basePath with
     * io::PathName. An index without any field, or a record cut short,
     * throws io::DataCorruptedException "FileBundle corrupted"; a field too
     * long for a path throws io::IOException. Records added before a failure
     * stay.
     */
    void parseIndex(InputStream& in, const lang::String& basePath);

    /** Puts name -> {bundle, offset, size}, replacing an entry of the same name. */
    void addFile(const lang::String& name, const lang::String& bundle, int offset, int size);

    /** Whether an entry is keyed exactly (byte for byte) by name. */
    bool containsFile(const lang::String& name) const;

    /** The entry's bundle path; an absent name throws lang::Exception "File not found in bundle". */
    const lang::String& getBundle(const lang::String& name) const;
    /** The entry's offset; an absent name throws as getBundle() does. */
    int getOffset(const lang::String& name) const;
    /** The entry's size; an absent name throws as getBundle() does. */
    int getSize(const lang::String& name) const;

    /** The first entry in table order. */
    Iterator begin() const;
    /** Past the last entry. */
    Iterator end() const;

    /** Does nothing in this system. */
    void generateBundle(const lang::String& basePath, const lang::String& indexFile,
                        const lang::String& bundleFile, const lang::String& extension,
                        const lang::Array<lang::String>& files);

private:
    Table m_files;

    const FileDescriptor& find(const lang::String& name) const;
};

} // io

#endif // IO_FILEBUNDLE_H
