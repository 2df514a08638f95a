/*
 * Refuses archive entries whose unpacked size is above MAX_ENTRY_SIZE; a size equal to the limit
 * passes.
 */
#include "io/ZipFile.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/throwError.h"
#include <cstdio>

namespace io
{

ZipFile::ZipFile()
{
}

ZipFile::~ZipFile()
{
}

void ZipFile::checkEntrySize(int index, unsigned long long bytes)
{
    if (bytes <= static_cast<unsigned long long>(MAX_ENTRY_SIZE))
        return;

    // Written as text: a message number prints with %g and would round.
    char needed[32];
    // The longest 64-bit unsigned number has 20 digits, so 32 characters hold either text with its
    // NUL.
    char limit[32];
    std::snprintf(needed, sizeof(needed), "%llu", bytes);
    std::snprintf(limit, sizeof(limit), "%d", MAX_ENTRY_SIZE);
    lang::throwError(lang::Exception(lang::Format(
        "Archive entry {0} needs {1} bytes unpacked, more than the limit of {2} bytes",
        index, lang::String(needed), lang::String(limit))));
}

} // io
