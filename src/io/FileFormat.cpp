/*
 * Maps a name's last three characters to a FileFormat by position in a table that must keep the
 * enumeration's order.
 */
#include "io/FileFormat.h"
#include <cstring>

namespace io
{

FileFormat guessFileFormat(const lang::String& name)
{
    // In the order of the enumeration, starting at 1.
    static const char* const endings[] =
    {
        "bmp", "tga", "jpg", "dds", "psd", "png", "pcx", "pnm",
        "gif", "tif", "ntx", "pvr", "wav", "mp3", "hgr",
    };

    const int length = name.length();
    if (length <= 4)
        return FILEFORMAT_UNKNOWN;

    char last[4];
    for (int i = 0; i < 3; ++i)
    {
        // For "photo.PNG" this takes indexes 6 to 8 and lowers them to "png", entry 5 of the
        // table, which gives 5 + 1 = FILEFORMAT_PNG.
        char c = name[length - 3 + i];
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
        last[i] = c;
    }
    last[3] = 0;

    for (int i = 0; i < (int)(sizeof(endings) / sizeof(endings[0])); ++i)
    {
        if (std::strcmp(last, endings[i]) == 0)
            return (FileFormat)(i + 1);
    }
    return FILEFORMAT_UNKNOWN;
}

} // io
