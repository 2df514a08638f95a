// Arbitrary bytes as an image file. The first byte chooses the kind (BMP,
// TGA, PNG, NTX, PVR by its value modulo 5), the rest is the file. The file
// is read as the device reads it (header, then every surface in the reader's
// own format) and once more into the device's 32-bit format. A damaged file
// must end in io::IOException; only PVR may also refuse its pixel type with
// lang::Exception. Anything else aborts.
#include "gr_formats/SurfaceFormat.h"
#include "img/ImageReader.h"
#include "io/ByteArrayInputStream.h"
#include "io/FileFormat.h"
#include "io/IOException.h"
#include "lang/Exception.h"
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{

const io::FileFormat KINDS[] = {io::FILEFORMAT_BMP, io::FILEFORMAT_TGA, io::FILEFORMAT_PNG, io::FILEFORMAT_NTX,
                                io::FILEFORMAT_PVR};

void readAll(const uint8_t* data, int size, io::FileFormat kind, bool ownFormat)
{
    io::ByteArrayInputStream in(data, size);
    img::ImageReader reader(&in, kind);
    const gr::SurfaceFormat format =
        ownFormat ? reader.format() : gr::SurfaceFormat(gr::SurfaceFormat::A8B8G8R8);
    const int surfaces = reader.surfaces();
    if (surfaces < 1)
        abort();
    for (int s = 0; s < surfaces; ++s)
    {
        const int w = reader.surfaceWidth();
        const int h = reader.surfaceHeight();
        if (w < 0 || h < 0 || w > img::ImageReader::MAX_SIDE || h > img::ImageReader::MAX_SIDE)
            abort();
        std::vector<unsigned char> buffer(static_cast<size_t>(format.getMemoryUsage(w, h)) + 1);
        reader.readSurface(buffer.data(), format.getMemoryUsage(w, 1), w, h, format, nullptr, gr::SurfaceFormat());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1 << 20))
        return 0;
    const io::FileFormat kind = KINDS[data[0] % 5];
    for (bool ownFormat : {true, false})
    {
        try
        {
            readAll(data + 1, static_cast<int>(size - 1), kind, ownFormat);
        }
        catch (const io::IOException&)
        {
        }
        catch (const lang::Exception&)
        {
            if (kind != io::FILEFORMAT_PVR)
                abort();
        }
    }
    return 0;
}
