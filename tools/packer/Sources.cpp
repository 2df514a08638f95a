/*
 * Turns text descriptions into sprite sheets, composites, fonts and text tables, and writes each
 * of them as payload bytes. Sheets, composites and fonts are read through readDescription, whose
 * Line objects check words and report errors with file and line number; text tables have their own
 * tab-separated reader, because their texts may hold spaces. Sheets built from pieces and rendered
 * fonts share layOut to place their boxes in one picture. The loaders enforce most limits, and the
 * payload functions rely on them, so a hand-filled structure must keep the same ranges. The files
 * a result depends on are gathered in its sources list.
 */
#include "Sources.h"
#include "PackError.h"
#include "PathText.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace packer
{

namespace
{

/** One line of a description, split at white space, with where it came from. */
struct Line
{
    std::string file;
    int number = 0;
    std::vector<std::string> words;

    // Does not return, so the loaders can use it in a branch and go on below as if the condition
    // had been met.
    [[noreturn]] void fail(const std::string& text) const
    {
        throw PackError::at(file, number, text);
    }

    // count includes the directive itself: a sprite line with seven values expects 8. The loaders
    // call this before they index words, as int16 and text do not check the index.
    void expect(std::size_t count, const char* form) const
    {
        if (words.size() != count)
            fail(std::string("expected \"") + form + "\"");
    }

    /** A whole number in the 16-bit signed range. */
    int int16(std::size_t index) const
    {
        const std::string& word = words[index];
        // strtol sets errno on overflow but does not clear it on success, so an older error would
        // otherwise refuse a good number.
        errno = 0;
        char* end = nullptr;
        // Base 0 takes the base from the prefix: "16" and "0x10" both give 16, while "010" is
        // octal and gives 8.
        const long value = std::strtol(word.c_str(), &end, 0);
        if (word.empty() || *end != 0 || errno != 0)
            fail("\"" + word + "\" is not a whole number");
        if (value < -32768 || value > 32767)
            fail("number " + word + " outside the 16-bit range -32768...32767");
        return static_cast<int>(value);
    }

    /** A name or string stored in the file: at most 32,767 bytes. */
    const std::string& text(std::size_t index) const
    {
        if (words[index].size() > 32767)
            fail("string of " + std::to_string(words[index].size()) + " bytes, over 32767");
        return words[index];
    }
};

// folder is empty or ends in '/', as folderOf returns it, so plain joining works: "art/" and
// "a.png" give "art/a.png". An absolute name is kept as it is.
std::string resolve(const std::string& folder, const std::string& name)
{
    return !name.empty() && name[0] == '/' ? name : folder + name;
}

/** The description's lines with words, comments and blank lines dropped. */
std::vector<Line> readDescription(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        throw PackError::at(path, 0, "cannot read the file");
    std::vector<Line> lines;
    std::string text;
    int number = 0;
    while (std::getline(in, text))
    {
        ++number;
        std::size_t hash = text.find('#');
        // "color #RRGGBB": the colour's own '#' does not start a comment.
        const std::size_t first = text.find_first_not_of(" \t");
        if (first != std::string::npos && text.compare(first, 5, "color") == 0)
        {
            // In "color #FF8000 # orange" the value starts at the first '#', so the search moves
            // on to the second and only the remark is cut. Without a second one hash becomes npos
            // and the line stays whole. "color#FF8000", with no space, is cut at its '#'.
            const std::size_t value = text.find_first_not_of(" \t", first + 5);
            if (value == hash && value != first + 5)
                hash = text.find('#', value + 1);
        }
        if (hash != std::string::npos)
            text.erase(hash);
        // Splitting at white space also drops a carriage return at the end of the line.
        std::istringstream words(text);
        Line line;
        line.file = path;
        line.number = number;
        std::string word;
        while (words >> word)
            line.words.push_back(word);
        // Only lines with at least one word are kept, which lets the loaders read words[0] without
        // a check.
        if (!line.words.empty())
            lines.push_back(line);
    }
    return lines;
}

// The smallest power of two not below v: 64 stays 64, 65 gives 128, and 1 or less gives 1.
int nextPowerOfTwo(int v)
{
    int p = 1;
    while (p < v)
        p <<= 1;
    return p;
}

/** Shelf layout of boxes (width, height) with 1 pixel between them; returns the positions and the picture size. */
std::vector<std::pair<int, int>> layOut(const std::vector<std::pair<int, int>>& boxes, int* width, int* height,
                                        int minWidth)
{
    // Each box is counted with its 1-pixel gap. The sum is kept in 64 bits because many boxes
    // together can pass the range of int.
    long long area = 0;
    int widest = minWidth;
    for (const auto& b : boxes)
    {
        area += static_cast<long long>(b.first + 1) * (b.second + 1);
        widest = std::max(widest, b.first + 1);
    }
    // The width is at least the root of the total area, for a roughly square picture, and at least
    // the widest box. Three boxes of 10x10 have the area 3 * 121 = 363, the root rounds up to 20,
    // and the side becomes 32.
    const int side = nextPowerOfTwo(std::max(widest, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(area))))));
    std::vector<std::size_t> order(boxes.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Placing tall boxes first keeps boxes of similar height on one shelf, so less room is lost
    // above the low ones. The stable sort leaves equal heights in input order, so the same input
    // gives the same layout.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return boxes[a].second > boxes[b].second; });
    std::vector<std::pair<int, int>> at(boxes.size());
    int x = 0;
    int y = 0;
    int shelf = 0;
    for (std::size_t i : order)
    {
        // The test leaves out the gap, so a box may end exactly at the right edge: in the 32-pixel
        // example the third box starts at 22 and ends at 32. A box at x = 0 fits, since side is
        // not below the widest one.
        if (x + boxes[i].first > side)
        {
            x = 0;
            y += shelf + 1;
            shelf = 0;
        }
        // Stored under the box's original index, not its sorted place, so callers can pair at[i]
        // with their own item i.
        at[i] = std::make_pair(x, y);
        x += boxes[i].first + 1;
        shelf = std::max(shelf, boxes[i].second);
    }
    *width = side;
    *height = std::max(1, y + shelf);
    // Without boxes the loop does nothing and the height is still 1, so with a minWidth of 1 the
    // picture is 1x1.
    return at;
}

} // namespace

// A sheet takes one of two forms. After an image line, sprites are rectangles in that existing PNG
// and are checked at once; after a layout line, pieces are separate PNGs whose places are known
// only when all lines are read, so their x and y are filled in at the end.
Sheet loadSheet(const std::string& path)
{
    const std::vector<Line> lines = readDescription(path);
    const std::string folder = folderOf(path);
    Sheet sheet;
    sheet.sources.push_back(path);
    bool haveImage = false;
    bool layout = false;
    // In a layout, pieces[i] holds the pixels of sheet.sprites[i]. The two lists stay in step
    // because sprite lines are refused there and a piece line adds to both.
    std::vector<Picture> pieces;
    std::set<std::string> names;
    for (const Line& line : lines)
    {
        const std::string& d = line.words[0];
        if (d == "image" || d == "layout")
        {
            line.expect(2, "image|layout PNG");
            if (haveImage)
                line.fail("a second image or layout");
            haveImage = true;
            layout = d == "layout";
            sheet.imageName = line.text(1);
            // For a layout the PNG is only a name to store, as its picture is built further down;
            // for an image the file is read now, because the sprite lines after it are checked
            // against its size.
            if (!layout)
            {
                try
                {
                    sheet.sources.push_back(resolve(folder, line.words[1]));
                    sheet.picture = readPng(sheet.sources.back());
                }
                catch (const PackError& e)
                {
                    // The error already names the PNG; throwing it again through the line adds
                    // which description line asked for it.
                    line.fail(e.what());
                }
            }
        }
        else if (d == "sprite")
        {
            line.expect(8, "sprite NAME X Y W H PX PY");
            if (!haveImage || layout)
                line.fail("a sprite needs an image line before it");
            SheetSprite s;
            s.name = line.text(1);
            s.x = line.int16(2);
            s.y = line.int16(3);
            s.width = line.int16(4);
            s.height = line.int16(5);
            s.pivotX = line.int16(6);
            s.pivotY = line.int16(7);
            // The sums cannot overflow, as both terms lie in the 16-bit range. A rectangle may
            // touch the edge: in a picture 64 wide, x 60 with width 4 passes and width 5 fails.
            // Empty rectangles are accepted.
            if (s.x < 0 || s.y < 0 || s.width < 0 || s.height < 0 || s.x + s.width > sheet.picture.width ||
                s.y + s.height > sheet.picture.height)
                line.fail("rectangle " + std::to_string(s.x) + "," + std::to_string(s.y) + " " +
                          std::to_string(s.width) + "x" + std::to_string(s.height) + " outside the " +
                          std::to_string(sheet.picture.width) + "x" + std::to_string(sheet.picture.height) +
                          " image");
            // insert reports whether the name was new, so one call both tests for a duplicate and
            // records the name.
            if (!names.insert(s.name).second)
                line.fail("sprite \"" + s.name + "\" named twice");
            sheet.sprites.push_back(s);
        }
        else if (d == "piece")
        {
            line.expect(5, "piece NAME PNG PX PY");
            if (!haveImage || !layout)
                line.fail("a piece needs a layout line before it");
            SheetSprite s;
            s.name = line.text(1);
            s.pivotX = line.int16(3);
            s.pivotY = line.int16(4);
            try
            {
                sheet.sources.push_back(resolve(folder, line.words[2]));
                pieces.push_back(readPng(sheet.sources.back()));
            }
            catch (const PackError& e)
            {
                line.fail(e.what());
            }
            // A piece line gives only the pivot; the size comes from the decoded PNG.
            s.width = pieces.back().width;
            s.height = pieces.back().height;
            if (!names.insert(s.name).second)
                line.fail("sprite \"" + s.name + "\" named twice");
            sheet.sprites.push_back(s);
        }
        else
        {
            line.fail("unknown directive \"" + d + "\"");
        }
    }
    if (!haveImage)
        throw PackError::at(path, 0, "no image or layout line");
    if (layout)
    {
        std::vector<std::pair<int, int>> boxes;
        for (const Picture& p : pieces)
            boxes.push_back(std::make_pair(p.width, p.height));
        int width = 0;
        int height = 0;
        const std::vector<std::pair<int, int>> at = layOut(boxes, &width, &height, 1);
        // Positions and sizes are written as signed shorts. The width is a power of two, so 16384
        // is the largest that passes.
        if (width > 32767 || height > 32767)
            throw PackError::at(path, 0, "the laid out picture exceeds 32767 pixels");
        sheet.picture = Picture(width, height);
        for (std::size_t i = 0; i < pieces.size(); ++i)
        {
            sheet.picture.paste(pieces[i], at[i].first, at[i].second);
            sheet.sprites[i].x = at[i].first;
            sheet.sprites[i].y = at[i].second;
        }
    }
    // Only now is the folder part dropped, so "art/ui/menu.png" is stored as "menu.png".
    sheet.imageName = baseName(sheet.imageName);
    return sheet;
}

// Writes the image name, the sprite count and then a name and six shorts for each sprite. The
// legacy form differs only in lacking the leading short 1.
Bytes sheetPayload(const Sheet& sheet, bool legacy)
{
    ByteWriter w;
    if (!legacy)
        w.putShort(1);
    w.putString(sheet.imageName);
    if (sheet.sprites.size() > 32767)
        throw std::out_of_range("more than 32767 sprites");
    w.putShort(static_cast<int>(sheet.sprites.size()));
    for (const SheetSprite& s : sheet.sprites)
    {
        w.putString(s.name);
        w.putShort(s.x);
        w.putShort(s.y);
        w.putShort(s.width);
        w.putShort(s.height);
        w.putShort(s.pivotX);
        w.putShort(s.pivotY);
    }
    return w.bytes();
}

// Sprite names come from known and from the sheet lines read so far, so a sheet line must stand
// above the parts that use its sprites. Parts belong to the composite line last read.
std::vector<Composite> loadComposites(const std::string& path, const std::set<std::string>& known,
                                      std::vector<std::string>& sources)
{
    const std::vector<Line> lines = readDescription(path);
    sources.push_back(path);
    const std::string folder = folderOf(path);
    std::set<std::string> sprites = known;
    std::vector<Composite> composites;
    for (const Line& line : lines)
    {
        const std::string& d = line.words[0];
        if (d == "sheet")
        {
            line.expect(2, "sheet FILE");
            try
            {
                // The sheet is loaded in full, pictures included, so its mistakes show up here
                // too; afterwards only its sprite names and source paths are kept.
                const Sheet sheet = loadSheet(resolve(folder, line.words[1]));
                for (const SheetSprite& s : sheet.sprites)
                    sprites.insert(s.name);
                sources.insert(sources.end(), sheet.sources.begin(), sheet.sources.end());
            }
            catch (const PackError& e)
            {
                line.fail(e.what());
            }
        }
        else if (d == "composite")
        {
            line.expect(2, "composite NAME");
            Composite c;
            c.name = line.text(1);
            composites.push_back(c);
        }
        else if (d == "part")
        {
            line.expect(4, "part SPRITE X Y");
            if (composites.empty())
                line.fail("a part needs a composite line before it");
            CompositePart p;
            p.sprite = line.text(1);
            p.x = line.int16(2);
            p.y = line.int16(3);
            if (sprites.count(p.sprite) == 0)
                line.fail("sprite \"" + p.sprite + "\" is in none of the sheets");
            // Tested before the part is added, so a composite can hold exactly 32767 parts, the
            // largest count a signed short can store.
            if (composites.back().parts.size() >= 32767)
                line.fail("more than 32767 parts");
            composites.back().parts.push_back(p);
        }
        else
        {
            line.fail("unknown directive \"" + d + "\"");
        }
    }
    if (composites.size() > 32767)
        throw PackError::at(path, 0, "more than 32767 composites");
    return composites;
}

// Writes both counts without a check and depends on loadComposites having refused more than 32767
// composites or parts.
Bytes compositePayload(const std::vector<Composite>& composites)
{
    ByteWriter w;
    w.putShort(1);
    w.putShort(static_cast<int>(composites.size()));
    for (const Composite& c : composites)
    {
        w.putString(c.name);
        w.putShort(static_cast<int>(c.parts.size()));
        for (const CompositePart& p : c.parts)
        {
            w.putString(p.sprite);
            w.putShort(p.x);
            w.putShort(p.y);
        }
    }
    return w.bytes();
}

// Works in three steps: read the settings, render each code into a cell of its own, then lay the
// cells out in one picture. The cells share one height and baseline, so glyphs can be set side by
// side without a vertical offset of their own.
Font renderFont(const std::string& path, const std::string& defaultImage)
{
    const std::vector<Line> lines = readDescription(path);
    const std::string folder = folderOf(path);
    std::string face;
    int size = 0;
    // Tells an explicit "leading 0" from a missing line; only a missing one takes the line height
    // of the face.
    bool haveLeading = false;
    Font font;
    font.imageName = defaultImage;
    font.sources.push_back(path);
    std::vector<unsigned> codes;
    std::uint8_t colour[3] = {255, 255, 255};
    for (const Line& line : lines)
    {
        const std::string& d = line.words[0];
        if (d == "face")
        {
            line.expect(2, "face FILE");
            face = resolve(folder, line.words[1]);
        }
        else if (d == "size")
        {
            line.expect(2, "size PIXELS");
            size = line.int16(1);
            if (size < 1 || size > 512)
                line.fail("size " + line.words[1] + " outside 1...512");
        }
        else if (d == "tracking")
        {
            line.expect(2, "tracking N");
            font.tracking = line.int16(1);
        }
        else if (d == "leading")
        {
            line.expect(2, "leading N");
            font.leading = line.int16(1);
            haveLeading = true;
        }
        else if (d == "image")
        {
            line.expect(2, "image PNG");
            font.imageName = baseName(line.text(1));
        }
        else if (d == "color")
        {
            line.expect(2, "color RRGGBB");
            const std::string& word = line.words[1];
            // The '#' is optional, and readDescription has kept it for this directive.
            const std::string hex = word[0] == '#' ? word.substr(1) : word;
            if (hex.size() != 6 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
                line.fail("\"" + word + "\" is not a colour RRGGBB of six hex digits");
            const unsigned long rgb = std::strtoul(hex.c_str(), nullptr, 16);
            // The casts keep the low 8 bits of each shifted value: FF8000 gives 255, 128 and 0.
            colour[0] = static_cast<std::uint8_t>(rgb >> 16);
            colour[1] = static_cast<std::uint8_t>(rgb >> 8);
            colour[2] = static_cast<std::uint8_t>(rgb);
        }
        else if (d == "chars")
        {
            if (line.words.size() < 2)
                line.fail("expected \"chars RANGE...\"");
            for (std::size_t i = 1; i < line.words.size(); ++i)
            {
                const std::string& word = line.words[i];
                // The search starts at 1, so a leading '-' is not taken for the range sign.
                // "0x20-0x7E" splits into 0x20 and 0x7E, which adds 95 codes; a word without a
                // dash is a range of one.
                const std::size_t dash = word.find('-', 1);
                const std::string a = word.substr(0, dash);
                const std::string b = dash == std::string::npos ? a : word.substr(dash + 1);
                char* endA = nullptr;
                char* endB = nullptr;
                const unsigned long first = std::strtoul(a.c_str(), &endA, 0);
                const unsigned long last = std::strtoul(b.c_str(), &endB, 0);
                // strtoul accepts a minus sign and wraps the value round, so signs are refused by
                // hand.
                if (a.empty() || b.empty() || *endA != 0 || *endB != 0 || a[0] == '-' || b[0] == '-' ||
                    last < first)
                    line.fail("\"" + word + "\" is not a code or a range of codes");
                // Codes are stored as unsigned shorts, and the check also bounds the loop below. A
                // number too big for unsigned long comes back as its maximum and is refused here
                // as well.
                if (last > 0xFFFF)
                {
                    char hex[32];
                    std::snprintf(hex, sizeof(hex), "U+%lX", last);
                    line.fail(std::string("code ") + hex + " above U+FFFF");
                }
                for (unsigned long c = first; c <= last; ++c)
                    codes.push_back(static_cast<unsigned>(c));
            }
        }
        else
        {
            line.fail("unknown directive \"" + d + "\"");
        }
    }
    if (face.empty() || size == 0 || codes.empty())
        throw PackError::at(path, 0, "a font needs face, size and chars lines");
    // Ranges may overlap or repeat. unique removes only equal neighbours, so the sort must come
    // first; it also leaves the glyphs in ascending code order.
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    if (codes.size() > 32767)
        throw PackError::at(path, 0, "more than 32767 glyphs");

    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        throw PackError::at(path, 0, "FreeType cannot start");
    FT_Face ft = nullptr;
    // Holds references rather than copies, so it sees the face opened after it was made. The
    // errors thrown below pass through its destructor too, which closes the face before the
    // library that owns it.
    struct Release
    {
        FT_Library& library;
        FT_Face& face;
        ~Release()
        {
            if (face != nullptr)
                FT_Done_Face(face);
            FT_Done_FreeType(library);
        }
    } release{library, ft};
    font.sources.push_back(face);
    if (FT_New_Face(library, face.c_str(), 0, &ft) != 0)
        throw PackError::at(path, 0, "cannot open the face " + face);
    if (FT_Set_Pixel_Sizes(ft, 0, static_cast<FT_UInt>(size)) != 0)
        throw PackError::at(path, 0, "the face has no size " + std::to_string(size));
    // FreeType gives these sizes in 1/64 pixel, and adding 63 before the shift rounds up so that
    // no part row is lost: 1000 units are 15.6 pixels and give 16. The descender is negative below
    // the baseline, hence the minus: -250 gives 4.
    const int ascender = static_cast<int>((ft->size->metrics.ascender + 63) >> 6);
    const int descender = static_cast<int>((-ft->size->metrics.descender + 63) >> 6);
    const int lineBox = ascender + descender;
    if (!haveLeading)
        font.leading = static_cast<int>((ft->size->metrics.height + 63) >> 6);

    // One rendered code before its place in the font picture is known.
    struct Cell
    {
        unsigned code;
        int advance;
        Picture picture;
    };
    std::vector<Cell> cells;
    for (unsigned code : codes)
    {
        const FT_UInt index = FT_Get_Char_Index(ft, code);
        // Index 0 is FreeType's answer for a character that the face does not map, and an absent
        // glyph stops the build instead of drawing a placeholder box.
        if (index == 0)
        {
            char hex[16];
            std::snprintf(hex, sizeof(hex), "U+%04X", code);
            throw PackError::at(path, 0, std::string("the face has no glyph for ") + hex);
        }
        // Rendering leaves the bitmap in the face's single glyph slot, which the next load
        // overwrites, so the pixels are copied out within this pass of the loop.
        if (FT_Load_Glyph(ft, index, FT_LOAD_RENDER) != 0)
            throw PackError::at(path, 0, "FreeType cannot render glyph " + std::to_string(code));
        const FT_GlyphSlot slot = ft->glyph;
        Cell cell;
        cell.code = code;
        // The advance is rounded to the nearest pixel: 474 units, or 7.4 pixels, give 7. A
        // negative advance becomes 0, since it serves as the cell's width.
        cell.advance = std::max(0, static_cast<int>((slot->advance.x + 32) >> 6));
        cell.picture = Picture(cell.advance, lineBox);
        const FT_Bitmap& bitmap = slot->bitmap;
        for (unsigned row = 0; row < bitmap.rows; ++row)
        {
            // bitmap_top counts upwards from the baseline to the bitmap's first row, while y
            // counts down from the cell's top. With ascender 16 and bitmap_top 12, row 0 lands at
            // y = 4.
            const int y = ascender - slot->bitmap_top + static_cast<int>(row);
            // Rows beyond the line box are dropped, because writing them would leave the cell's
            // pixel buffer.
            if (y < 0 || y >= lineBox)
                continue;
            for (unsigned col = 0; col < bitmap.width; ++col)
            {
                // bitmap_left is negative when a glyph reaches left of its origin. Such columns,
                // and those beyond the advance, are cut off.
                const int x = slot->bitmap_left + static_cast<int>(col);
                if (x < 0 || x >= cell.advance)
                    continue;
                // pitch is the distance in bytes between rows and may be larger than the width
                // because of padding.
                const unsigned char coverage = bitmap.buffer[static_cast<std::ptrdiff_t>(row) * bitmap.pitch + col];
                std::uint8_t* p = cell.picture.at(x, y);
                // The colour is written at full strength and the coverage goes to alpha alone,
                // which keeps the picture straight. Pixels outside the bitmap stay (0, 0, 0, 0).
                p[0] = colour[0];
                p[1] = colour[1];
                p[2] = colour[2];
                p[3] = coverage;
            }
        }
        cells.push_back(cell);
    }
    std::vector<std::pair<int, int>> boxes;
    for (const Cell& c : cells)
        boxes.push_back(std::make_pair(c.advance, lineBox));
    int width = 0;
    int height = 0;
    // The cells have equal heights, so the stable sort inside layOut leaves them in code order.
    const std::vector<std::pair<int, int>> at = layOut(boxes, &width, &height, 1);
    if (width > 32767 || height > 32767)
        throw PackError::at(path, 0, "the font picture exceeds 32767 pixels");
    font.picture = Picture(width, height);
    for (std::size_t i = 0; i < cells.size(); ++i)
    {
        font.picture.paste(cells[i].picture, at[i].first, at[i].second);
        Glyph g;
        g.code = cells[i].code;
        g.x = at[i].first;
        g.y = at[i].second;
        g.width = cells[i].advance;
        g.height = lineBox;
        // The baseline is measured downwards from the top of the cell and is the same for each
        // glyph of the font.
        g.baseline = ascender;
        font.glyphs.push_back(g);
    }
    return font;
}

// Writes the font's settings, the glyph count and then six shorts for each glyph. As with sheets,
// the legacy form only lacks the leading short 1.
Bytes fontPayload(const Font& font, bool legacy)
{
    ByteWriter w;
    if (!legacy)
        w.putShort(1);
    w.putString(font.imageName);
    w.putShort(font.leading);
    w.putShort(font.tracking);
    w.putShort(static_cast<int>(font.glyphs.size()));
    for (const Glyph& g : font.glyphs)
    {
        // Unsigned, since codes run up to 0xFFFF and those from 0x8000 on do not fit a signed
        // short.
        w.putUShort(g.code);
        w.putShort(g.x);
        w.putShort(g.y);
        w.putShort(g.width);
        w.putShort(g.height);
        w.putShort(g.baseline);
    }
    return w.bytes();
}

namespace
{

// Keeps empty fields, so columns do not shift: two tabs in a row give an empty field between them,
// a tab at the end gives an empty last field, and an empty text gives one empty field.
std::vector<std::string> splitTabs(const std::string& text)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true)
    {
        const std::size_t tab = text.find('\t', start);
        fields.push_back(text.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

// Turns \n and \t into a line break and a tab; before another character the backslash is dropped,
// so a doubled one gives a single backslash. Each pair is consumed at once, which keeps the n
// after a doubled backslash a plain letter. A lone backslash at the end is kept.
std::string unescape(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '\\' && i + 1 < text.size())
        {
            const char c = text[++i];
            out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
        }
        else
        {
            out += text[i];
        }
    }
    return out;
}

/**
 * The offset of the first byte that is not well-formed UTF-8, or npos: a
 * byte that cannot start a sequence (0x80...0xC1, 0xF5...0xFF), a sequence
 * cut short, an over-long form, a surrogate or a code above U+10FFFF.
 */
std::size_t invalidUtf8(const std::string& text)
{
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n)
    {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 1;
        // the allowed range of the second byte narrows for E0, ED, F0 and F4
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead < 0x80)
            length = 1;
        else if (lead >= 0xC2 && lead <= 0xDF)
            length = 2;
        else if (lead >= 0xE0 && lead <= 0xEF)
        {
            length = 3;
            // After E0, a second byte below A0 would encode a code under U+0800, which fits in two
            // bytes. After ED, one above 9F would reach the surrogates, which start at U+D800 (ED
            // A0 80).
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        }
        else if (lead >= 0xF0 && lead <= 0xF4)
        {
            length = 4;
            // F0 90 80 80 is U+10000, the first code that needs four bytes, and F4 8F BF BF is
            // U+10FFFF, the last one there is.
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        }
        else
            return i;
        for (std::size_t k = 1; k < length; ++k)
        {
            // The result points to the start of the broken sequence, not to the byte where it
            // breaks off.
            if (i + k >= n)
                return i;
            const unsigned char c = static_cast<unsigned char>(text[i + k]);
            // Only the second byte has the narrowed range; later ones just need the top bits 10,
            // that is 0x80...0xBF.
            if (k == 1 ? c < low || c > high : (c & 0xC0) != 0x80)
                return i;
        }
        i += length;
    }
    return std::string::npos;
}

} // namespace

// The first row that is neither empty nor a remark lists the locale codes alone, with no column
// for the ids. Each later row holds an id and then one text for each locale, so its first text
// belongs to the first code. With two locales, a row must have three fields.
TextTable loadTextTable(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw PackError::at(path, 0, "cannot read the file");
    TextTable table;
    table.sources.push_back(path);
    std::string text;
    int number = 0;
    std::set<std::string> ids;
    while (std::getline(in, text))
    {
        ++number;
        // A byte-order mark before the first row is no part of its first locale code.
        if (number == 1 && text.compare(0, 3, "\xEF\xBB\xBF") == 0)
            text.erase(0, 3);
        // The file is opened as binary, so the carriage return of a Windows line ending is still
        // there and would otherwise end up in the last text.
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        Line line;
        line.file = path;
        line.number = number;
        // Runs before remarks are skipped, so these must be valid UTF-8 as well. The reported
        // position counts from 1, and on the first line it counts after a removed byte-order mark.
        const std::size_t bad = invalidUtf8(text);
        if (bad != std::string::npos)
            line.fail("invalid UTF-8 at byte " + std::to_string(bad + 1) + " of the line");
        // Only a '#' in the first column makes a remark here; further on it is part of the text.
        if (text.empty() || text[0] == '#')
            continue;
        std::vector<std::string> fields = splitTabs(text);
        // Filling words lets Line::text check the length of each field and report the line number.
        line.words = fields;
        if (table.locales.empty())
        {
            for (std::size_t i = 0; i < fields.size(); ++i)
            {
                if (fields[i].empty())
                    line.fail("empty locale code");
                line.text(i);
            }
            table.locales = fields;
            // Texts are grouped by locale, one list for each code, since the payload writers put
            // them out that way.
            table.texts.resize(fields.size());
            continue;
        }
        if (fields.size() < table.locales.size() + 1)
            line.fail("row of " + std::to_string(fields.size() - 1) + " texts, " +
                      std::to_string(table.locales.size()) + " locales");
        if (fields.size() > table.locales.size() + 1)
            line.fail("row of " + std::to_string(fields.size() - 1) + " texts, " +
                      std::to_string(table.locales.size()) + " locales");
        line.text(0);
        if (!ids.insert(fields[0]).second)
            line.fail("id \"" + fields[0] + "\" given twice");
        table.ids.push_back(fields[0]);
        for (std::size_t k = 0; k < table.locales.size(); ++k)
        {
            // The text is unescaped before its length is checked, as the limit applies to the
            // bytes that are stored: an escaped line break counts as one byte, not two.
            line.words[k + 1] = unescape(fields[k + 1]);
            // The lists grow together with ids, so texts[k][r] is the text of ids[r] in locale k.
            table.texts[k].push_back(line.text(k + 1));
        }
        if (table.ids.size() > 32767)
            line.fail("more than 32767 ids");
    }
    if (table.locales.empty())
        throw PackError::at(path, 0, "no row of locale codes");
    if (table.locales.size() > 32767)
        throw PackError::at(path, 0, "more than 32767 locales");
    return table;
}

// Nests framed chunks after the short 1: the locale codes, the ids, then one TXGP chunk for each
// locale. A TXGP chunk carries neither a locale nor a count, so its order must match the code list
// and its number of texts the id list.
Bytes textPayload(const TextTable& table)
{
    ByteWriter ldat;
    ldat.putShort(static_cast<int>(table.locales.size()));
    for (const std::string& code : table.locales)
        ldat.putString(code);
    ByteWriter lids;
    lids.putShort(static_cast<int>(table.ids.size()));
    for (const std::string& id : table.ids)
        lids.putString(id);
    ByteWriter w;
    w.putShort(1);
    w.putBytes(frame(CHUNK_LDAT, ldat.bytes()));
    w.putBytes(frame(CHUNK_LIDS, lids.bytes()));
    for (const std::vector<std::string>& texts : table.texts)
    {
        ByteWriter txgp;
        for (const std::string& t : texts)
            txgp.putString(t);
        w.putBytes(frame(CHUNK_TXGP, txgp.bytes()));
    }
    return w.bytes();
}

// Writes the older layout without chunks: a zero byte, the size and bytes of the locale block, the
// ids, a table with one offset for each locale, and the texts. The locale count is a single byte,
// hence the limit of 255.
Bytes legacyText(const TextTable& table, const std::string& path)
{
    if (table.locales.size() > 255)
        throw PackError::at(path, 0,
                            std::to_string(table.locales.size()) + " locales, the legacy text file holds 255");
    ByteWriter block;
    block.putByte(static_cast<int>(table.locales.size()));
    for (const std::string& code : table.locales)
        block.putString(code);
    // The texts are written to memory first, because the offsets that precede them in the file
    // depend on their sizes.
    std::vector<Bytes> groups;
    for (const std::vector<std::string>& texts : table.texts)
    {
        ByteWriter g;
        for (const std::string& t : texts)
            g.putString(t);
        groups.push_back(g.bytes());
    }
    ByteWriter w;
    w.putByte(0);
    w.putInt(static_cast<std::int32_t>(block.size()));
    w.putBytes(block.bytes());
    w.putShort(static_cast<int>(table.ids.size()));
    for (const std::string& id : table.ids)
        w.putString(id);
    // The texts of locale k start o(k) bytes behind the end of its own
    // entry in the offset table; they follow the table in locale order.
    const std::size_t count = groups.size();
    std::size_t before = 0;
    for (std::size_t k = 0; k < count; ++k)
    {
        // With two locales whose texts take 100 and 50 bytes, the first offset is 8 + 0 - 4 = 4,
        // which skips the second entry, and the second is 8 + 100 - 8 = 100, which skips the first
        // locale's texts.
        const std::size_t offset = 4 * count + before - 4 * (k + 1);
        // The limit lies just under the largest 32-bit signed value, so the cast below keeps the
        // offset unchanged.
        if (offset > 0x7FFFFFF0u)
            throw PackError::at(path, 0, "texts too large");
        w.putInt(static_cast<std::int32_t>(offset));
        before += groups[k].size();
    }
    // Must follow the order used for the offsets, with nothing written in between, or they would
    // point to the wrong texts.
    for (const Bytes& g : groups)
        w.putBytes(g);
    return w.bytes();
}

} // packer
