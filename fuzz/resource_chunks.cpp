// The chunked resource file over arbitrary bytes, through all four readers:
// sprite sheet, bitmap font, composite sprites (parts from a fixed sheet)
// and text groups (locale list, then every locale). Each must read or throw
// lang::Exception (io::IOException for the file's faults); nothing may read
// outside the data or hang. Pictures are not made: the source answers none.
#include "game/BitmapFont.h"
#include "game/CompoSpriteSet.h"
#include "game/ResourceSource.h"
#include "game/SpriteProvider.h"
#include "game/SpriteSheet.h"
#include "game/TextGroupSet.h"
#include "io/ByteArrayInputStream.h"
#include "lang/Exception.h"

#include <cstdint>

namespace
{

class FuzzSource :
    public game::ResourceSource
{
public:
    const uint8_t* data = nullptr;
    int size = 0;

    void readFile(const lang::String&, io::ByteArrayInputStream& out) override
    {
        out.reset(data, size);
    }

    lang::Ptr<gr::Image> loadImage(const lang::String&) override
    {
        return nullptr;
    }
};

class Parts :
    public game::SpriteProvider
{
public:
    lang::Ptr<game::SpriteSheet> sheet = new game::SpriteSheet(static_cast<gr::Image*>(nullptr));

    Parts()
    {
        for (const char* name : {"red", "green", "blue", "a", "b"})
            sheet->createSprite(name, 0, 0, 4, 4, 1, 1);
    }

    game::Sprite* getSprite(const lang::String& name) override
    {
        return sheet->getSprite(name);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    FuzzSource source;
    source.data = data;
    source.size = static_cast<int>(size);
    try
    {
        lang::Ptr<game::SpriteSheet> sheet = new game::SpriteSheet(source, "data/f");
    }
    catch (const lang::Exception&)
    {
    }
    try
    {
        lang::Ptr<game::BitmapFont> font = new game::BitmapFont(source, "data/f");
        font->getStringWidth("Hello \xE2\x82\xAC", 0, 100);
    }
    catch (const lang::Exception&)
    {
    }
    try
    {
        Parts parts;
        lang::Ptr<game::CompoSpriteSet> set = new game::CompoSpriteSet(source, "data/f", &parts);
    }
    catch (const lang::Exception&)
    {
    }
    try
    {
        lang::Ptr<game::TextGroupSet> texts = new game::TextGroupSet("data/f", &source);
        texts->loadLocaleCodes();
        texts->loadTextGroup("ALL");
    }
    catch (const lang::Exception&)
    {
    }
    return 0;
}
