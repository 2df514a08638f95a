/*
 * Reads whole files through ChunkReader and makes pictures through the rendering context, giving
 * the resource readers their default input.
 */
#include "game/ResourceSource.h"
#include "game/ChunkReader.h"
#include "gr/Context.h"

namespace game
{

ResourceSource::~ResourceSource()
{
}

void DeviceResourceSource::readFile(const lang::String& path, io::ByteArrayInputStream& data)
{
    ChunkReader::readWhole(path, data);
}

lang::Ptr<gr::Image> DeviceResourceSource::loadImage(const lang::String& path)
{
    return m_context->createImage(path);
}

} // game
