#ifndef PACKER_SOURCES_H
#define PACKER_SOURCES_H

#include "ChunkWriter.h"
#include "Png.h"

#include <set>
#include <string>
#include <vector>

namespace packer
{

/** One sprite of a sheet: its rectangle in the sheet's picture and its pivot from the rectangle's corner. */
struct SheetSprite
{
    std::string name;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int pivotX = 0;
    int pivotY = 0;
};

/** A sprite sheet: the picture's file name (stored in the chunk) and the picture itself. */
struct Sheet
{
    std::string imageName;
    Picture picture;
    std::vector<SheetSprite> sprites;
    /** The files read to make it: the description and its pictures. */
    std::vector<std::string> sources;
};

/**
 * Reads a sheet description, a directive per line ("#" starts a comment):
 *   image PNG                  every sprite cut from this one picture
 *   sprite NAME X Y W H PX PY  a rectangle of it (inside the picture) and its pivot
 * or, to lay separate pictures out on one:
 *   layout PNG                 the name of the picture the packer writes
 *   piece NAME PNG PX PY       a picture placed on it, pivot from its corner
 * Paths are relative to the description's folder.
 */
Sheet loadSheet(const std::string& path);

/** The "SPRT" payload (with its version field), or the legacy sheet body without it. */
Bytes sheetPayload(const Sheet& sheet, bool legacy);

struct CompositePart
{
    std::string sprite;
    int x = 0;
    int y = 0;
};

struct Composite
{
    std::string name;
    std::vector<CompositePart> parts;
};

/**
 * Reads a composite description:
 *   sheet FILE                 a sheet description whose sprites the parts may name
 *   composite NAME             starts a composite sprite
 *   part SPRITE X Y            a part: that sprite with its pivot at (X, Y)
 * Every part must name a sprite of a listed sheet or of known. The files
 * read (the description and the listed sheets' files) are added to sources.
 */
std::vector<Composite> loadComposites(const std::string& path, const std::set<std::string>& known,
                                      std::vector<std::string>& sources);

/** The "COMP" payload, version 1. */
Bytes compositePayload(const std::vector<Composite>& composites);

struct Glyph
{
    unsigned code = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int baseline = 0;
};

struct Font
{
    std::string imageName;
    Picture picture;
    int leading = 0;
    int tracking = 0;
    std::vector<Glyph> glyphs;
    /** The files read to make it: the description and the face. */
    std::vector<std::string> sources;
};

/**
 * Renders a font description with FreeType:
 *   face FILE                  a TrueType face (e.g. DejaVuSans.ttf of fonts-dejavu-core)
 *   size PIXELS                the pixel size
 *   chars RANGE...             codes, single (65, 0x20AC) or ranges (32-126); none above U+FFFF
 *   tracking N                 extra space after each glyph (default 0)
 *   leading N                  line spacing (default the face's line height)
 *   image PNG                  the picture's name (default the output's base name + ".png")
 *   color RRGGBB               the glyphs' colour, six hex digits, '#' before them optional
 *                              (default ffffff); their coverage is the alpha
 * The picture is straight alpha (the packer premultiplies it as it writes it).
 * Each glyph's cell is as wide as its advance and as high as the line box;
 * its baseline is the ascender.
 */
Font renderFont(const std::string& path, const std::string& defaultImage);

/** The "FONT" payload (with its version field), or the legacy font body. */
Bytes fontPayload(const Font& font, bool legacy);

/** Texts: locale codes, ids, and texts[locale][id]. */
struct TextTable
{
    std::vector<std::string> locales;
    std::vector<std::string> ids;
    std::vector<std::vector<std::string>> texts;
    /** The file read to make it. */
    std::vector<std::string> sources;
};

/**
 * Reads a UTF-8 text table: the first row holds the locale codes, separated
 * by tabs; every further row an id and its text in each locale, tab
 * separated. "\n", "\t" and "\\" stand for a line break, a tab and a
 * backslash; empty rows and rows starting with "#" are skipped. A
 * byte-order mark at the start is skipped; a line that is not well-formed
 * UTF-8 is refused with its number and the offending byte.
 */
TextTable loadTextTable(const std::string& path);

/** The "TEXT" payload: version 1, then "LDAT", "LIDS" and one "TXGP" per locale. */
Bytes textPayload(const TextTable& table);

/** The legacy headerless text file (at most 255 locales). */
Bytes legacyText(const TextTable& table, const std::string& path);

} // packer

#endif // PACKER_SOURCES_H
