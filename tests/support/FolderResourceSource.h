#ifndef TESTS_SUPPORT_FOLDERRESOURCESOURCE_H
#define TESTS_SUPPORT_FOLDERRESOURCESOURCE_H

#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "game/ResourceSource.h"
#include "gr/EGL_Context.h"
#include "gr/EGL_TextureFile.h"
#include "gr/Image.h"
#include "io/ByteArrayInputStream.h"
#include "io/IOException.h"
#include "lang/Format.h"
#include "lang/throwError.h"

namespace testsupport
{

/**
 * A 2D resource source over a folder on disk (the files a test or a
 * benchmark made there), its pictures made by the EGL device. Files read
 * are kept until the source goes, since the streams point into them.
 */
class FolderResourceSource :
    public game::ResourceSource
{
public:
    FolderResourceSource(const std::string& folder, gr::Context* device) :
        m_folder(folder),
        m_device(device)
    {
    }

    void readFile(const lang::String& path, io::ByteArrayInputStream& data) override
    {
        std::string& bytes = m_files[path.c_str()];
        if (!read(path, &bytes))
            lang::throwError(io::IOException(lang::Format("Failed to open {0}", path)));
        data.reset(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    }

    lang::Ptr<gr::Image> loadImage(const lang::String& path) override
    {
        std::string bytes;
        if (!read(path, &bytes))
            lang::throwError(io::IOException(lang::Format("Failed to open {0}", path)));
        io::ByteArrayInputStream stream(reinterpret_cast<const unsigned char*>(bytes.data()),
                                        static_cast<int>(bytes.size()));
        return gr::EGL_loadImage(static_cast<gr::EGL_Context*>(m_device), &stream, io::FILEFORMAT_PNG, path);
    }

private:
    bool read(const lang::String& path, std::string* bytes) const
    {
        std::ifstream in(m_folder + "/" + path.c_str(), std::ios::binary);
        if (!in)
            return false;
        bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return true;
    }

    std::string m_folder;
    gr::Context* m_device;
    std::map<std::string, std::string> m_files;
};

} // testsupport

#endif // TESTS_SUPPORT_FOLDERRESOURCESOURCE_H
