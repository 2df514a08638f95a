// Loading resources through the registry, beside a floor of the work that
// cannot be avoided: copying the file's bytes and decoding its PNG with
// libpng. The registry's pictures are decoded the same way and not
// uploaded (texture upload apart), so the ratio is what parsing, the sprite
// objects and the index add.
//   BM_LoadSheet/N      a sheet of N sprites through game::Resources
//   BM_SheetFloor/N     the same file bytes copied, plus its PNG decoded
//   BM_LoadFont96       a 96-glyph DejaVu font through game::Resources
//   BM_FontFloor        its bytes copied, plus its PNG decoded
#include "ChunkWriter.h"
#include "Png.h"
#include "Sources.h"

#include "game/Resources.h"
#include "io/ByteArrayInputStream.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

namespace
{

/** Decodes PNG bytes to RGBA with libpng; the decoded size. */
std::size_t decodePng(const packer::Bytes& png, std::vector<unsigned char>& pixels)
{
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size()))
        return 0;
    image.format = PNG_FORMAT_RGBA;
    pixels.resize(PNG_IMAGE_SIZE(image));
    png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
    return pixels.size();
}

/** Files in memory; pictures decoded with libpng and dropped. */
class BenchSource :
    public game::ResourceSource
{
public:
    std::map<std::string, packer::Bytes> files;
    std::vector<unsigned char> pixels;

    void readFile(const lang::String& path, io::ByteArrayInputStream& data) override
    {
        const packer::Bytes& f = files.at(path.c_str());
        data.reset(f.data(), static_cast<int>(f.size()));
    }

    lang::Ptr<gr::Image> loadImage(const lang::String& path) override
    {
        benchmark::DoNotOptimize(decodePng(files.at(path.c_str()), pixels));
        return nullptr;
    }
};

/** A sheet file of n sprites over a 1024 x 1024 picture, and the picture. */
void makeSheet(int n, BenchSource& source)
{
    packer::Picture picture(1024, 1024);
    for (int y = 0; y < 1024; ++y)
        for (int x = 0; x < 1024; ++x)
            picture.at(x, y)[0] = static_cast<std::uint8_t>((x / 10 + y / 10) * 37), picture.at(x, y)[3] = 255;
    packer::Sheet sheet;
    sheet.imageName = "sheet.png";
    for (int i = 0; i < n; ++i)
    {
        packer::SheetSprite s;
        char name[32];
        std::snprintf(name, sizeof(name), "sprite%05d", i);
        s.name = name;
        s.x = (i % 100) * 10;
        s.y = (i / 100) % 100 * 10;
        s.width = s.height = 10;
        s.pivotX = s.pivotY = 5;
        sheet.sprites.push_back(s);
    }
    source.files["data/sheet.spr"] = packer::chunkFile({packer::frame(packer::CHUNK_SPRT, packer::sheetPayload(sheet, false))});
    source.files["data/sheet.png"] = packer::encodePng(picture);
}

void makeFont(BenchSource& source)
{
    char folder[] = "/tmp/orbalune-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr)
        return;
    const std::string desc = std::string(folder) + "/font.desc";
    std::ofstream(desc) << "face /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf\nsize 16\nchars 32-126 0x20AC\n";
    const packer::Font font = packer::renderFont(desc, "font.png");
    ::unlink(desc.c_str());
    ::rmdir(folder);
    source.files["data/font.fnt"] = packer::chunkFile({packer::frame(packer::CHUNK_FONT, packer::fontPayload(font, false))});
    source.files["data/font.png"] = packer::encodePng(font.picture);
}

void BM_LoadSheet(benchmark::State& state)
{
    BenchSource source;
    makeSheet(static_cast<int>(state.range(0)), source);
    for (auto _ : state)
    {
        game::Resources res(nullptr);
        res.setSource(&source);
        res.setPath("data");
        benchmark::DoNotOptimize(res.createSpriteSheet("sheet.spr", false));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SheetFloor(benchmark::State& state)
{
    BenchSource source;
    makeSheet(static_cast<int>(state.range(0)), source);
    for (auto _ : state)
    {
        const packer::Bytes& f = source.files.at("data/sheet.spr");
        io::ByteArrayInputStream copy(f.data(), static_cast<int>(f.size()));
        benchmark::DoNotOptimize(copy.data());
        benchmark::DoNotOptimize(decodePng(source.files.at("data/sheet.png"), source.pixels));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_LoadFont96(benchmark::State& state)
{
    BenchSource source;
    makeFont(source);
    for (auto _ : state)
    {
        game::Resources res(nullptr);
        res.setSource(&source);
        res.setPath("data");
        benchmark::DoNotOptimize(res.createBitmapFont("font.fnt", false));
    }
}

void BM_FontFloor(benchmark::State& state)
{
    BenchSource source;
    makeFont(source);
    for (auto _ : state)
    {
        const packer::Bytes& f = source.files.at("data/font.fnt");
        io::ByteArrayInputStream copy(f.data(), static_cast<int>(f.size()));
        benchmark::DoNotOptimize(copy.data());
        benchmark::DoNotOptimize(decodePng(source.files.at("data/font.png"), source.pixels));
    }
}

} // namespace

BENCHMARK(BM_LoadSheet)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SheetFloor)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadFont96)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FontFloor)->Unit(benchmark::kMicrosecond);
