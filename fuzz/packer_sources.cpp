// Arbitrary bytes as a source file of the content packer. The first byte
// chooses the kind: even, a PNG picture (decoded in memory); odd, a text
// table (written to a scratch file and read as the packer reads tables).
// Bad input must end in packer::PackError; a decoded picture is within the
// game's image limits, and every text of an accepted table is well-formed
// UTF-8 that the packer also writes as a "TEXT" payload. Anything else aborts.
#include "PackError.h"
#include "Png.h"
#include "Sources.h"
#include "img/ImageReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace
{

/** True when the bytes are well-formed UTF-8 (no over-long form, surrogate or code above U+10FFFF). */
bool wellFormed(const std::string& s)
{
    for (std::size_t i = 0; i < s.size();)
    {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const int length = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3
                                                                  : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
        if (length == 0 || i + static_cast<std::size_t>(length) > s.size())
            return false;
        std::uint32_t code = length == 1 ? c : c & (0x7F >> length);
        for (int k = 1; k < length; ++k)
        {
            const unsigned char t = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((t & 0xC0) != 0x80)
                return false;
            code = code << 6 | (t & 0x3F);
        }
        const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += static_cast<std::size_t>(length);
    }
    return true;
}

const std::string& scratchFile()
{
    static const std::string path = [] {
        char name[] = "/tmp/fuzz-packer-XXXXXX";
        const int fd = ::mkstemp(name);
        if (fd < 0)
            std::abort();
        ::close(fd);
        return std::string(name);
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20))
        return 0;
    const packer::Bytes bytes(data + 1, data + size);
    if (data[0] % 2 == 0)
    {
        try
        {
            const packer::Picture picture = packer::decodePng(bytes, "fuzz.png");
            if (picture.width > img::ImageReader::MAX_SIDE || picture.height > img::ImageReader::MAX_SIDE ||
                static_cast<long long>(picture.width) * picture.height > img::ImageReader::MAX_PIXELS ||
                picture.rgba.size() != static_cast<std::size_t>(picture.width) * picture.height * 4)
                std::abort();
        }
        catch (const packer::PackError&)
        {
        }
        return 0;
    }
    std::FILE* out = std::fopen(scratchFile().c_str(), "wb");
    if (out == nullptr)
        std::abort();
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size())
        std::abort();
    std::fclose(out);
    try
    {
        const packer::TextTable table = packer::loadTextTable(scratchFile());
        for (const std::vector<std::string>* list : {&table.locales, &table.ids})
        {
            for (const std::string& text : *list)
            {
                if (!wellFormed(text))
                    std::abort();
            }
        }
        for (const std::vector<std::string>& texts : table.texts)
        {
            for (const std::string& text : texts)
            {
                if (!wellFormed(text))
                    std::abort();
            }
        }
        packer::textPayload(table);
    }
    catch (const packer::PackError&)
    {
    }
    catch (const std::out_of_range&)
    {
        // a field too large for its writer, which the packer reports as bad input
    }
    return 0;
}
