/*
 * Checks that a file's format is guessed from the last three letters of its name, regardless of
 * case, with unknown as the answer for the rest.
 */
#include "io/FileFormat.h"

#include <gtest/gtest.h>

TEST(FileFormat, FromTheLastThreeLetters)
{
    struct Case
    {
        const char* name;
        io::FileFormat format;
    };
    // A dot is not required, as "xxwav" shows, but the four-character names ".png" and "abmp" are
    // too short. "x.tiff" ends in "iff" and is unknown. Byte 0xC7 is 'G' (0x47) with the top bit
    // set and must not be folded into it.
    const Case cases[] = {
        {"photo.PNG", io::FILEFORMAT_PNG},
        {"music.mp3", io::FILEFORMAT_MP3},
        {"level.hgr", io::FILEFORMAT_HGR},
        {"xxwav", io::FILEFORMAT_WAV},
        {"a.png", io::FILEFORMAT_PNG},
        {"a.ogg", io::FILEFORMAT_UNKNOWN},
        {".png", io::FILEFORMAT_UNKNOWN},
        {"abmp", io::FILEFORMAT_UNKNOWN},
        {"", io::FILEFORMAT_UNKNOWN},
        {"x.BmP", io::FILEFORMAT_BMP},
        {"x.tga", io::FILEFORMAT_TGA},
        {"x.jpg", io::FILEFORMAT_JPG},
        {"x.dds", io::FILEFORMAT_DDS},
        {"x.psd", io::FILEFORMAT_PSD},
        {"x.pcx", io::FILEFORMAT_PCX},
        {"x.pnm", io::FILEFORMAT_PNM},
        {"x.gif", io::FILEFORMAT_GIF},
        {"x.tif", io::FILEFORMAT_TIF},
        {"x.tiff", io::FILEFORMAT_UNKNOWN},
        {"x.ntx", io::FILEFORMAT_NTX},
        {"x.pvr", io::FILEFORMAT_PVR},
        {"x.WAV", io::FILEFORMAT_WAV},
        {"x.pn\xC7", io::FILEFORMAT_UNKNOWN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(io::guessFileFormat(c.name), c.format) << c.name;
    // Pins the number itself, so inserting or reordering enumerators before it fails here.
    EXPECT_EQ(io::FILEFORMAT_HGR, 15);
}
