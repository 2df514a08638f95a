/*
 * Writes bytes to a file through the C library's buffered stdio, holding the handle from
 * constructor to destructor.
 */
#include "io/FileOutputStream.h"
#include "io/FileNotFoundException.h"
#include "io/IOException.h"
#include "io/PathName.h"
#include "lang/Format.h"
#include "lang/throwError.h"

namespace io
{

FileOutputStream::FileOutputStream(const lang::String& name) :
    m_file(nullptr),
    m_name(name)
{
    // A name that would leave the data folder fails as a file that cannot be opened.
    if (PathName::staysInside(name))
        m_file = std::fopen(name.c_str(), "wb");
    // A refused name leaves m_file null, so it fails just as fopen does. Throwing here keeps the
    // destructor from running, so fclose never receives null.
    if (m_file == nullptr)
        lang::throwError(FileNotFoundException(lang::Format("Failed to open {0} for writing", name)));
}

FileOutputStream::~FileOutputStream()
{
    std::fclose(m_file);
}

void FileOutputStream::write(const void* data, int count)
{
    // A negative count must stop here, since the cast to size_t would make it huge.
    if (count <= 0)
        return;
    const size_t written = std::fwrite(data, 1, (size_t)count, m_file);
    if (written < (size_t)count && std::ferror(m_file))
        lang::throwError(IOException(lang::Format("Failed to write {1} bytes to {0}", m_name, count)));
}

lang::String FileOutputStream::toString() const
{
    return m_name;
}

} // io
