/*
 * Hands an entry's bytes to the byte array stream, which does the reading.
 */
#include "io/ZipEntryInputStream.h"

namespace io
{

ZipEntryInputStream::ZipEntryInputStream(const lang::String& /*name*/, const lang::Array<char>& bytes) :
    ByteArrayInputStream(bytes.data(), bytes.size())
{
}

ZipEntryInputStream::~ZipEntryInputStream()
{
}

} // io
