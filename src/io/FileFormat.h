#ifndef IO_FILEFORMAT_H
#define IO_FILEFORMAT_H

#include "lang/String.h"

namespace io
{

/**
 * Kind of a file, chosen from the last three letters of its name.
 * The numbers are fixed: the image and sound readers receive them.
 */
enum FileFormat
{
    FILEFORMAT_UNKNOWN = 0,
    FILEFORMAT_BMP = 1,
    FILEFORMAT_TGA = 2,
    FILEFORMAT_JPG = 3,
    FILEFORMAT_DDS = 4,
    FILEFORMAT_PSD = 5,
    FILEFORMAT_PNG = 6,
    FILEFORMAT_PCX = 7,
    FILEFORMAT_PNM = 8,
    FILEFORMAT_GIF = 9,
    FILEFORMAT_TIF = 10,
    /** The engine's own texture format. */
    FILEFORMAT_NTX = 11,
    FILEFORMAT_PVR = 12,
    FILEFORMAT_WAV = 13,
    FILEFORMAT_MP3 = 14,
    /** Particle-system description text. */
    FILEFORMAT_HGR = 15,
};

/**
 * The kind of a file from the last three characters of its name, compared
 * in ASCII lower case; no '.' is needed before them. Names of 4 characters
 * or fewer are of unknown kind.
 */
FileFormat guessFileFormat(const lang::String& name);

} // io

#endif // IO_FILEFORMAT_H
