// Arbitrary bytes parsed as a file bundle index; every entry is looked up
// again. Failures must be io::IOException (io::DataCorruptedException for a
// malformed index), lookups of absent names lang::Exception.
#include "io/ByteArrayInputStream.h"
#include "io/FileBundle.h"
#include "io/IOException.h"
#include "lang/Exception.h"

#include <climits>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > static_cast<size_t>(INT_MAX))
        return 0;
    io::FileBundle bundle;
    io::ByteArrayInputStream in(data, static_cast<int>(size));
    try
    {
        bundle.parseIndex(in, "data/");
    }
    catch (const io::IOException&)
    {
    }
    for (io::FileBundle::Iterator it = bundle.begin(); it != bundle.end(); ++it)
    {
        if (!bundle.containsFile(it.key()))
            __builtin_trap();
        bundle.getBundle(it.key());
        bundle.getOffset(it.key());
        bundle.getSize(it.key());
    }
    try
    {
        bundle.getSize("data/\x01 absent");
    }
    catch (const lang::Exception&)
    {
    }
    return 0;
}
