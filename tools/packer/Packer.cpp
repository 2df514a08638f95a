/*
 * Turns a packer command line into output files and an exit status. runPacker() hands the
 * arguments to command(), which has the named inputs loaded and encoded and collects the results
 * in an Outputs object; nothing is written until commit() runs after command() has succeeded. The
 * chunk commands and the pack command share one path, pack(), driven by a PackList, while the
 * legacy forms and seal add their bytes directly. The files read are noted along the way, so that
 * commit() can refuse to write over them. Errors travel as exceptions, whose type decides the exit
 * status.
 */
#include "Packer.h"
#include "ChunkWriter.h"
#include "PackError.h"
#include "PathText.h"
#include "Png.h"
#include "Sources.h"
#include "Seal.h"

#include "lang/Exception.h"
#include "lang/Format.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <unistd.h>

namespace packer
{

// Printed for help and after a command-line error. The exit statuses and the chunk order it
// promises are kept by runPacker() and pack(), so a change there has to be made here too.
const char* usage()
{
    return
        "usage: orbalune-packer COMMAND ...\n"
        "\n"
        "  sheet [--legacy] DESC OUT       sprite sheet: a \"SPRT\" chunk file (or the legacy\n"
        "                                  sheet body) and its PNG beside OUT\n"
        "  compo DESC OUT                  composite sprites: a \"COMP\" chunk file\n"
        "  font [--legacy] DESC OUT        bitmap font rendered with FreeType: a \"FONT\"\n"
        "                                  chunk file (or the legacy body) and its PNG\n"
        "  text [--legacy] TABLE OUT       localized texts: a \"TEXT\" chunk file (or the\n"
        "                                  legacy text file) from a UTF-8 table\n"
        "  pack OUT [--sheet DESC] [--compo DESC]... [--font DESC] [--text TABLE]\n"
        "                                  several kinds in one chunk file, in the order\n"
        "                                  SPRT, COMP, FONT, TEXT (TEXT always last); at\n"
        "                                  most one sheet, font and text table a file\n"
        "  seal --content IN OUT           shipped content: IN as a one-entry 7z archive,\n"
        "                                  AES-256 encrypted under the content key\n"
        "  seal --level IN OUT             a level: its table text checked as the game reads\n"
        "                                  it, then sealed as --content does\n"
        "  seal --save IN OUT              a saved table: its text encrypted under the save key\n"
        "\n"
        "Descriptions hold a directive per line, '#' starts a comment; paths are\n"
        "relative to the description:\n"
        "  sheet:  image PNG, then sprite NAME X Y W H PX PY ...   (rectangles of one PNG)\n"
        "          layout PNG, then piece NAME PNG PX PY ...       (separate PNGs laid out)\n"
        "  compo:  sheet DESC ..., composite NAME, part SPRITE X Y ...\n"
        "  font:   face TTF, size PIXELS, chars 32-126 0x20AC ..., [tracking N],\n"
        "          [leading N], [image PNG], [color RRGGBB] (glyph colour, default\n"
        "          ffffff; a leading '#' may stand before it)\n"
        "  text:   first row the locale codes, then a row per id: ID<TAB>text<TAB>...\n"
        "          (\\n, \\t and \\\\ escapes); UTF-8, a byte-order mark is skipped\n"
        "Source PNGs are straight alpha, at most 16384 pixels a side and 4096 x 4096\n"
        "in all; every image the packer writes is premultiplied by its alpha.\n"
        "Keys come from ORBALUNE_CONTENT_KEY / ORBALUNE_SAVE_KEY, ORBALUNE_KEY_FILE or\n"
        "the build's settings; they are never printed.\n"
        "Images go beside OUT under their own names; a command whose output or\n"
        "image is one of its own source files is refused (bad input).\n"
        "Exit status: 0 done, 1 bad input (no output written), 2 bad command line.\n";
}

namespace
{

// Kept apart from PackError so that runPacker() can tell a wrong command line (status 2, with the
// usage text) from a bad input (status 1, message only).
class UsageError :
    public std::runtime_error
{
public:
    explicit UsageError(const std::string& text) :
        std::runtime_error(text)
    {
    }
};

/** The name a file is written under before it is renamed to its own. */
std::string temporaryOf(const std::string& path)
{
    return path + ".packer-tmp";
}

/**
 * The files a command makes, written together at the end: all of them or
 * none, and none over a file the command read.
 */
class Outputs
{
public:
    // Only keeps the bytes in memory. The duplicate check catches an OUT with the same path as the
    // image written beside it, where the second rename would replace the first file.
    void add(const std::string& path, const Bytes& bytes)
    {
        for (const auto& f : m_files)
        {
            if (f.first == path)
                throw PackError::at(path, 0, "written twice by one command");
        }
        m_files.push_back(std::make_pair(path, bytes));
    }

    /** Notes files the command read, which nothing it writes may replace. */
    void addSources(const std::vector<std::string>& paths)
    {
        m_sources.insert(m_sources.end(), paths.begin(), paths.end());
    }

    void commit()
    {
        // Has to come before any file is opened: opening a temporary file truncates it, which
        // would already empty a source of that name.
        refuseSources();
        std::vector<std::string> temps;
        try
        {
            for (const auto& f : m_files)
            {
                // The temporary file sits in the target's own folder, so the later rename stays
                // within one file system.
                const std::string temp = temporaryOf(f.first);
                // Recorded before the file is opened, so that the clean-up also finds a file whose
                // writing failed halfway.
                temps.push_back(temp);
                std::ofstream out(temp, std::ios::binary | std::ios::trunc);
                out.write(reinterpret_cast<const char*>(f.second.data()), static_cast<std::streamsize>(f.second.size()));
                // Closing flushes the last buffered bytes, so a full disk may show only now; the
                // stream is tested after it. A failed open is caught by the same test.
                out.close();
                if (!out)
                    throw PackError::at(f.first, 0, "cannot write the file");
            }
            // Renaming starts only once every temporary file is complete, so a write error is
            // found while the old outputs are still in place.
            for (std::size_t i = 0; i < m_files.size(); ++i)
            {
                if (std::rename(temps[i].c_str(), m_files[i].first.c_str()) != 0)
                    throw PackError::at(m_files[i].first, 0, "cannot write the file");
            }
        }
        catch (...)
        {
            // Some of these may never have been created or may be renamed already; unlink then
            // just fails, and the original error is rethrown.
            for (const std::string& t : temps)
                ::unlink(t.c_str());
            throw;
        }
    }

private:
    std::vector<std::pair<std::string, Bytes>> m_files;
    std::vector<std::string> m_sources;

    /**
     * Refuses the command when a file it writes, or its temporary file, is
     * one it read, by whatever path: a picture written beside OUT under its
     * source's own name would replace the source with its premultiplied copy,
     * darkening it again on every run. Paths are compared as files (the same
     * device and inode), so links and "." or ".." in either are seen through;
     * a path that does not exist yet is no source.
     */
    void refuseSources() const
    {
        for (const auto& f : m_files)
        {
            // For an output menu.png the names tested are menu.png and menu.png.packer-tmp, as
            // commit() writes to both.
            for (const std::string& target : {f.first, temporaryOf(f.first)})
            {
                for (const std::string& source : m_sources)
                {
                    // With an error code the comparison returns false instead of throwing when a
                    // path does not exist, which is normal for a new output.
                    std::error_code error;
                    if (std::filesystem::equivalent(target, source, error))
                        throw PackError::at(target, 0, "would overwrite the source " + source);
                }
            }
        }
    }
};

/** Runs a field writer; a refused field becomes an error naming the input. */
template <class F>
Bytes field(const std::string& file, F&& body)
{
    // ByteWriter knows only the refused value, not where it came from, so its out_of_range is
    // rethrown here as a PackError with the file. Other exceptions pass through unchanged.
    try
    {
        return body();
    }
    catch (const std::out_of_range& e)
    {
        throw PackError::at(file, 0, e.what());
    }
}

/** Adds a picture the packer made, as a premultiplied PNG named name beside out. */
void addImage(Outputs& outputs, const std::string& out, const std::string& name, const Picture& picture)
{
    // The name is appended directly, so any separator has to come from folderOf().
    outputs.add(folderOf(out) + name, encodePng(premultiplied(picture)));
}

// The inputs of one chunk file by kind. Only the order within a kind is kept; pack() fixes the
// order between kinds.
struct PackList
{
    std::vector<std::string> sheets;
    std::vector<std::string> compos;
    std::vector<std::string> fonts;
    std::vector<std::string> texts;
};

// Appends chunks kind by kind, whatever order the options came in: pack out --text t --sheet s
// still puts SPRT before TEXT. An empty list gives just the 8-byte header, with a count of 0.
void pack(const PackList& list, const std::string& out, Outputs& outputs)
{
    std::vector<Bytes> chunks;
    // Filled from the sheets and handed to loadComposites(), which is why the sheets are loaded
    // first. Without a sheet it stays empty.
    std::set<std::string> sprites;
    for (const std::string& d : list.sheets)
    {
        const Sheet sheet = loadSheet(d);
        outputs.addSources(sheet.sources);
        for (const SheetSprite& s : sheet.sprites)
            sprites.insert(s.name);
        // frame() runs inside field() as well, so an oversized payload is also reported under the
        // description's name.
        chunks.push_back(field(d, [&] { return frame(CHUNK_SPRT, sheetPayload(sheet, false)); }));
        addImage(outputs, out, sheet.imageName, sheet.picture);
    }
    for (const std::string& d : list.compos)
    {
        std::vector<std::string> sources;
        const std::vector<Composite> composites = loadComposites(d, sprites, sources);
        outputs.addSources(sources);
        chunks.push_back(field(d, [&] { return frame(CHUNK_COMP, compositePayload(composites)); }));
    }
    for (const std::string& d : list.fonts)
    {
        const Font font = renderFont(d, stem(d) + ".png");
        outputs.addSources(font.sources);
        chunks.push_back(field(d, [&] { return frame(CHUNK_FONT, fontPayload(font, false)); }));
        addImage(outputs, out, font.imageName, font.picture);
    }
    for (const std::string& t : list.texts)
    {
        const TextTable table = loadTextTable(t);
        outputs.addSources(table.sources);
        chunks.push_back(field(t, [&] { return frame(CHUNK_TEXT, textPayload(table)); }));
    }
    outputs.add(out, chunkFile(chunks));
}

/**
 * The list of a kind a file carries at most one of, refused when it has its
 * one already: the game reads only one sheet, font or text table a file.
 * Composite sets are read from every "COMP" chunk and may be repeated.
 */
std::vector<std::string>& once(std::vector<std::string>& list, const std::string& option, const char* kind)
{
    // Tested before the caller appends, so the first --sheet finds an empty list and passes while
    // a second is refused. kind ends the message and can carry the reason.
    if (!list.empty())
        throw UsageError(option + " given twice: a file holds one " + kind);
    return list;
}

// Returns 0 when outputs is ready to commit and -1 when only the usage text is wanted; errors are
// thrown.
int command(const std::vector<std::string>& args, Outputs& outputs)
{
    if (args.empty())
        throw UsageError("no command");
    const std::string& cmd = args[0];
    std::vector<std::string> rest(args.begin() + 1, args.end());
    bool legacy = false;
    // Recognised only directly after a command that has a legacy form. In compo --legacy a b it
    // stays in rest, whose three entries then fail the size check.
    if (!rest.empty() && rest[0] == "--legacy" && (cmd == "sheet" || cmd == "font" || cmd == "text"))
    {
        legacy = true;
        rest.erase(rest.begin());
    }
    if (cmd == "sheet" || cmd == "compo" || cmd == "font" || cmd == "text")
    {
        if (rest.size() != 2)
            throw UsageError(cmd + " takes an input and an output");
        const std::string& in = rest[0];
        const std::string& out = rest[1];
        if (!legacy)
        {
            // A list of one input, so that sheet DESC OUT goes the same way as pack OUT --sheet
            // DESC.
            PackList list;
            (cmd == "sheet" ? list.sheets : cmd == "compo" ? list.compos : cmd == "font" ? list.fonts : list.texts)
                .push_back(in);
            pack(list, out, outputs);
        }
        else if (cmd == "sheet")
        {
            const Sheet sheet = loadSheet(in);
            outputs.addSources(sheet.sources);
            // The legacy body is written bare, without frame() or the header of chunkFile().
            outputs.add(out, field(in, [&] { return sheetPayload(sheet, true); }));
            addImage(outputs, out, sheet.imageName, sheet.picture);
        }
        else if (cmd == "font")
        {
            const Font font = renderFont(in, stem(in) + ".png");
            outputs.addSources(font.sources);
            outputs.add(out, field(in, [&] { return fontPayload(font, true); }));
            addImage(outputs, out, font.imageName, font.picture);
        }
        else
        {
            const TextTable table = loadTextTable(in);
            outputs.addSources(table.sources);
            outputs.add(out, field(in, [&] { return legacyText(table, in); }));
        }
        return 0;
    }
    if (cmd == "pack")
    {
        // rfind at position 0 is a prefix test: it catches an option standing where OUT belongs,
        // as in pack --sheet a.
        if (rest.empty() || rest[0].rfind("--", 0) == 0)
            throw UsageError("pack takes an output first");
        PackList list;
        // Options and files come in pairs after OUT: in pack out --sheet a --compo b the options
        // are at i = 1 and 3. A last option without its file is refused before rest[i + 1] is
        // read.
        for (std::size_t i = 1; i < rest.size(); i += 2)
        {
            if (i + 1 >= rest.size())
                throw UsageError(rest[i] + " takes a file");
            const std::string& option = rest[i];
            if (option == "--sheet")
                once(list.sheets, option, "sprite sheet, whose sprites are all cut from its one image")
                    .push_back(rest[i + 1]);
            else if (option == "--compo")
                list.compos.push_back(rest[i + 1]);
            else if (option == "--font")
                once(list.fonts, option, "font (each font read replaces the one before it)").push_back(rest[i + 1]);
            else if (option == "--text")
                once(list.texts, option, "text table (only the last one's locales are found)")
                    .push_back(rest[i + 1]);
            else
                throw UsageError("unknown option " + option);
        }
        pack(list, rest[0], outputs);
        return 0;
    }
    if (cmd == "seal")
    {
        if (rest.size() != 3 || (rest[0] != "--content" && rest[0] != "--save" && rest[0] != "--level"))
            throw UsageError("seal takes --content, --level or --save, an input and an output");
        // Noted by hand, as no loader reports it here, so that sealing a file onto itself is
        // refused by commit().
        outputs.addSources({rest[1]});
        outputs.add(rest[2], rest[0] == "--content" ? sealContent(rest[1])
                             : rest[0] == "--level" ? sealLevel(rest[1]) : sealSave(rest[1]));
        return 0;
    }
    if (cmd == "help" || cmd == "--help" || cmd == "-h")
        return -1;
    throw UsageError("unknown command " + cmd);
}

} // namespace

int runPacker(const std::vector<std::string>& arguments, std::ostream& err)
{
    try
    {
        // Lives inside the try block: when command() throws, it is destroyed with nothing written.
        Outputs outputs;
        if (command(arguments, outputs) < 0)
        {
            err << usage();
            return 0;
        }
        outputs.commit();
        return 0;
    }
    catch (const UsageError& e)
    {
        // UsageError is also a std::exception, so its handler has to stand before the general one,
        // which would return 1 without the usage text.
        err << "orbalune-packer: " << e.what() << "\n" << usage();
        return 2;
    }
    catch (const PackError& e)
    {
        err << "orbalune-packer: " << e.what() << "\n";
        return 1;
    }
    catch (const lang::Exception& e)
    {
        // The key settings' own messages name the setting, never its value.
        err << "orbalune-packer: " << e.getMessage().format().c_str() << "\n";
        return 1;
    }
    catch (const std::exception& e)
    {
        // Takes what no handler above matches, such as the out_of_range chunkFile() throws for a
        // file that grew too large.
        err << "orbalune-packer: " << e.what() << "\n";
        return 1;
    }
}

} // packer
