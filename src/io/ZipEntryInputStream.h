#ifndef IO_ZIPENTRYINPUTSTREAM_H
#define IO_ZIPENTRYINPUTSTREAM_H

#include "io/ByteArrayInputStream.h"
#include "lang/Array.h"
#include "lang/String.h"

namespace io
{

/**
 * The content of one extracted archive entry, read from memory exactly as
 * io::ByteArrayInputStream reads. Independent of the archive reader that
 * made it; toString() is the base's ("ByteArrayInputStream").
 */
class ZipEntryInputStream :
    public ByteArrayInputStream
{
public:
    /** A stream over a copy of bytes; the name takes no part in its behaviour. */
    ZipEntryInputStream(const lang::String& name, const lang::Array<char>& bytes);
    ~ZipEntryInputStream() override;
};

} // io

#endif // IO_ZIPENTRYINPUTSTREAM_H
