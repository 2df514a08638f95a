/*
 * Puts one reader in front of the two archive back ends. The constructor picks a back end, opens
 * it and lists the names once; later lookups use that list, and its positions are the indices
 * given to extract(). Back-end error codes from opening and extracting become exceptions here.
 */
#include "io/ZipFileInputStream.h"
#include "io/ZipEntryInputStream.h"
#include "io/ZipFile7Zip.h"
#include "io/ZipFileInfoZip.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/throwError.h"
#include <memory>

namespace io
{

ZipFileInputStream::ZipFileInputStream(InputStream& stream, FileFormat format) :
    m_archive(nullptr)
{
    // Holds the back end until the constructor's end: if something throws before release(), the
    // destructor of this class does not run and could not delete it.
    std::unique_ptr<ZipFile> archive;
    if (format == FILEFORMAT_7ZIP)
        archive.reset(new ZipFile7Zip);
    else
        archive.reset(new ZipFileInfoZip);

    const int err = archive->open(stream);
    if (err != 0)
        lang::throwError(lang::Exception(lang::Format("Error opening 7zip file. Error {0}", err)));

    // The result is not examined: the names listed before a failure stay.
    archive->readHeader(m_entryNames);
    m_archive = archive.release();
}

ZipFileInputStream::~ZipFileInputStream()
{
    delete m_archive;
}

int ZipFileInputStream::getEntryCount() const
{
    return m_entryNames.size();
}

int ZipFileInputStream::getEntryIndex(const lang::String& name) const
{
    return m_entryNames.indexOf(name);
}

const lang::String& ZipFileInputStream::getEntryName(int index) const
{
    if (index < 0 || index >= m_entryNames.size())
    {
        lang::throwError(lang::Exception(lang::Format(
            "Entry index out of bounds! (index: {0}, size: {1})", index, m_entryNames.size())));
    }
    return m_entryNames[index];
}

ZipEntryInputStream* ZipFileInputStream::getEntryStream(int index)
{
    // Also serves as the bounds check, so a bad index throws before the back end sees it.
    const lang::String& name = getEntryName(index);
    lang::Array<char> bytes;
    const int err = m_archive->extract(index, bytes);
    if (err != 0)
    {
        lang::throwError(lang::Exception(lang::Format(
            "Error extracting \"{0}\" from archive. Error {1}", name, err)));
    }
    return new ZipEntryInputStream(name, bytes);
}

ZipEntryInputStream* ZipFileInputStream::getEntryStream(const lang::String& name)
{
    // Among entries of the same name the first is found; later ones can be reached by index only.
    const int index = getEntryIndex(name);
    if (index < 0)
        lang::throwError(lang::Exception(lang::Format("Entry \"{0}\" not found!", name)));
    return getEntryStream(index);
}

} // io
