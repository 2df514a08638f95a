#ifndef TESTS_ORBALUNE_DRAWINGTESTSUPPORT_H
#define TESTS_ORBALUNE_DRAWINGTESTSUPPORT_H

// The drawing tests' host: a script host over a real rendering device and
// a real 2D resource registry, whose sprite sheets and font the content
// packer makes at test time from flat-colour pictures: one sheet (and so
// one texture) per kind of drawn thing, so that the GL recorder tells the
// draws apart by their textures and the read-back by their colours.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Packer.h"
#include "Png.h"
#include "game/Resources.h"
#include "game/ResourceSource.h"
#include "game/SpriteSheet.h"
#include "gr/EGL_Context.h"
#include "gr/EGL_Texture.h"
#include "gr/EGL_TextureFile.h"
#include "gr/Image.h"
#include "gr/Texture.h"
#include "io/ByteArrayInputStream.h"
#include "io/IOException.h"
#include "lang/Format.h"
#include "lang/throwError.h"
#include "orbalune/PhysicsTestSupport.h"
#include "support/FolderResourceSource.h"

namespace drawingtest
{
    // The recording port with a real registry behind it.
    class RegistryResources :
        public physicstest::SoundResources
    {
    public:
        RegistryResources(lua::LuaState* state, gr::Context* device, const std::string& folder) :
            physicstest::SoundResources(state),
            source(folder, device),
            registry(new game::Resources(device))
        {
            registry->setSource(&source);
        }
        ~RegistryResources() override
        {
            registry = nullptr;
        }

        game::Resources* getResources() override    {return registry;}

        testsupport::FolderResourceSource source;
        lang::Ptr<game::Resources> registry;
    };

    // One flat-colour sprite on a sheet of its own.
    struct SpriteSpec
    {
        const char* name;
        int width;
        int height;
        int pivotX;
        int pivotY;
        unsigned colour;                    // 0xAARRGGBB
        int markX = -1;                     // a column of another colour, or none
        unsigned mark = 0;
    };

    class DrawingHost :
        public physicstest::PhysicsHost
    {
    protected:
        static const int W = 480;
        static const int H = 320;

        void SetUp() override
        {
            makeSurface(W, H);
            appData = dir.file("appdata");
            std::filesystem::create_directories(appData);
            std::filesystem::create_directories(dir.file("res"));
            std::filesystem::create_directories(dir.file("src"));
            io::AppDataInputStream::setRootPath(appData.c_str());
            io::AppDataOutputStream::setRootPath(appData.c_str());
            device = gr::EGL_createContext(W, H, gr::Context::ORIENTATION_0);
            app.reset(new gametest::PlainApp());
            lua = new lua::LuaState();
            resources = new RegistryResources(lua, device, dir.file("res"));
            sounds = resources;
            host = new orbalune::GameLua(app.get(), resources.ptr(), lua, device);
            savedTranslation = b2_maxTranslation;
            run("objects.world = {} objects.joints = {}\n"
                "function removeBlocks() end function update() end function calculatePlaytime() end\n");
        }

        void TearDown() override
        {
            // The port goes before the interpreter its script objects live in.
            host = nullptr;
            sounds = nullptr;
            resources = nullptr;
            physicstest::PhysicsHost::TearDown();
        }

        // Packs a picture of flat-colour sprites side by side into sheet.spr and loads it. The picture
        // and its description are in src/: the packer writes the sheet's picture into res/ under its name.
        game::SpriteSheet* addSheet(const std::string& sheet, const std::vector<SpriteSpec>& sprites)
        {
            int w = 0;
            int h = 1;
            for (const SpriteSpec& s : sprites)
            {
                w += s.width;
                h = std::max(h, s.height);
            }
            packer::Picture picture(w, h);
            std::ostringstream desc;
            desc << "image " << sheet << ".png\n";
            int x0 = 0;
            for (const SpriteSpec& s : sprites)
            {
                for (int y = 0; y < s.height; ++y)
                {
                    for (int x = 0; x < s.width; ++x)
                    {
                        std::uint8_t* px = picture.at(x0 + x, y);
                        const unsigned c = x == s.markX ? s.mark : s.colour;
                        px[0] = static_cast<std::uint8_t>(c >> 16);
                        px[1] = static_cast<std::uint8_t>(c >> 8);
                        px[2] = static_cast<std::uint8_t>(c);
                        px[3] = static_cast<std::uint8_t>(c >> 24);
                    }
                }
                desc << "sprite " << s.name << " " << x0 << " 0 " << s.width << " " << s.height << " " << s.pivotX
                     << " " << s.pivotY << "\n";
                x0 += s.width;
            }
            const packer::Bytes png = packer::encodePng(picture);
            writeFileAt("src/" + sheet + ".png", std::string(png.begin(), png.end()));
            writeFileAt("src/" + sheet + ".desc", desc.str());
            pack({"sheet", dir.file("src/" + sheet + ".desc"), dir.file("res/" + sheet + ".spr")});
            return resources->registry->createSpriteSheet((sheet + ".spr").c_str(), false);
        }

        // The fixed-width test font (DejaVu Sans Mono, every advance the same) as font.fnt, in use.
        void useMonoFont()
        {
            writeFile("font.desc", "face /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf\nsize 14\n"
                                   "chars 32-126\ntracking 0\n");
            pack({"font", dir.file("res/font.desc"), dir.file("res/font.fnt")});
            resources->registry->createBitmapFont("font.fnt", false);
            resources->registry->useFont("font");
        }

        void writeFile(const std::string& name, const std::string& bytes)
        {
            writeFileAt("res/" + name, bytes);
        }

        // A file at a path in the test's folder.
        void writeFileAt(const std::string& path, const std::string& bytes)
        {
            std::ofstream out(dir.file(path), std::ios::binary);
            out << bytes;
        }

        void pack(const std::vector<std::string>& args)
        {
            std::ostringstream err;
            ASSERT_EQ(packer::runPacker(args, err), 0) << err.str();
        }

        // The texture name GL knows the sheet's image by.
        double textureOf(const std::string& sheet)
        {
            game::SpriteSheet* s = resources->registry->getSpriteSheet(sheet.c_str());
            return s != nullptr ? static_cast<double>(textureName(s->getImage())) : -1.0;
        }

        static unsigned textureName(gr::Image* image)
        {
            return image != nullptr && image->getTexture() != nullptr
                       ? static_cast<gr::EGL_Texture*>(image->getTexture())->textureName()
                       : 0u;
        }

        // A frame's scene around the script text: cleared to black, drawn, read back.
        void drawFrame(const std::string& code)
        {
            device->clear(0xFF000000u, true, true, false);
            run(code);
            device->present();
        }

        // The names of the textures bound for the draws, in draw order (one a draw call).
        std::vector<double> drawnTextures() const
        {
            std::vector<double> out;
            double bound = 0.0;
            double unit = 0x84C0;           // GL_TEXTURE0
            for (const GlRecorder::Call& c : recorder.calls())
            {
                const std::string name = c.name;
                if (name == "glActiveTexture")
                    unit = c.args[0];
                else if (name == "glBindTexture" && unit == 0x84C0)
                    bound = c.args[1];
                else if (name == "glDrawArrays" || name == "glDrawElements")
                    out.push_back(bound);
            }
            return out;
        }

        lang::Ptr<RegistryResources> resources;
    };
}

#endif // TESTS_ORBALUNE_DRAWINGTESTSUPPORT_H
