#ifndef GAME_RESOURCESOURCE_H
#define GAME_RESOURCESOURCE_H

#include "gr/Image.h"
#include "lang/Ptr.h"
#include "lang/String.h"

namespace gr
{
class Context;
}

namespace io
{
class ByteArrayInputStream;
}

namespace game
{

/**
 * Where the resource readers get the bytes of the files they are given and
 * the pictures those files name. The application reads through the
 * platform and the rendering device (DeviceResourceSource); a caller that
 * already holds files or pictures in memory (a tool, a check of the
 * parsers) passes its own.
 */
class ResourceSource
{
public:
    virtual ~ResourceSource();

    /** The whole file at path into data; throws io::IOException when it cannot be read. */
    virtual void readFile(const lang::String& path, io::ByteArrayInputStream& data) = 0;

    /**
     * The picture of the file at path. Throws when it cannot be loaded; a
     * source that makes no pictures at all may answer null, and the sheet
     * then draws nothing.
     */
    virtual lang::Ptr<gr::Image> loadImage(const lang::String& path) = 0;
};

/**
 * Files read whole through the platform (io::FileInputStream, which refuses
 * absolute names and ".." escapes) and pictures made by the rendering
 * device's createImage.
 */
class DeviceResourceSource :
    public ResourceSource
{
public:
    explicit DeviceResourceSource(gr::Context* context) :
        m_context(context)
    {
    }

    void readFile(const lang::String& path, io::ByteArrayInputStream& data) override;
    lang::Ptr<gr::Image> loadImage(const lang::String& path) override;

private:
    gr::Context* m_context;
};

} // game

#endif // GAME_RESOURCESOURCE_H
