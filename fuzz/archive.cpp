// Arbitrary bytes opened as a 7z archive and as a zip archive from memory;
// every listed entry is extracted and read. Damaged archives must end in
// lang::Exception, never in a crash, an overread or a hang.
#include "io/ByteArrayInputStream.h"
#include "io/ZipEntryInputStream.h"
#include "io/ZipFileInputStream.h"
#include "lang/Exception.h"
#include "lang/Ptr.h"

#include <climits>
#include <cstddef>
#include <cstdint>

namespace
{
    void readEverything(const uint8_t* data, size_t size, io::ZipFileInputStream::FileFormat format)
    {
        io::ByteArrayInputStream stream(data, static_cast<int>(size));
        try
        {
            io::ZipFileInputStream reader(stream, format);
            for (int i = 0; i < reader.getEntryCount(); ++i)
            {
                try
                {
                    lang::Ptr<io::ZipEntryInputStream> entry = reader.getEntryStream(reader.getEntryName(i));
                    char buffer[4096];
                    while (entry->read(buffer, sizeof(buffer)) > 0)
                    {
                    }
                }
                catch (const lang::Exception&)
                {
                }
            }
        }
        catch (const lang::Exception&)
        {
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > static_cast<size_t>(INT_MAX))
        return 0;
    readEverything(data, size, io::ZipFileInputStream::FILEFORMAT_7ZIP);
    readEverything(data, size, io::ZipFileInputStream::FILEFORMAT_ZIP);
    return 0;
}
