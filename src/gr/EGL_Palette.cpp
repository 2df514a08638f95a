/*
 * Stores colours in one fixed layout and converts on the way in and out, so callers may use their
 * own pixel format. Both copy methods clip the request to the palette before touching memory, and
 * an empty palette has no block at all.
 */
#include "gr/EGL_Palette.h"
#include "lang/throwError.h"
#include <cstring>
#include <new>

namespace gr
{

EGL_Palette::EGL_Palette(int entries) :
    m_data(nullptr),
    m_entries(entries > 0 ? entries : 0),
    m_format(SurfaceFormat::A8R8G8B8)
{
    if (m_entries > 0)
    {
        // Zeroed, so that entries nobody set read as transparent black
        // rather than as whatever the heap held.
        m_data = new (std::nothrow) unsigned char[static_cast<size_t>(m_entries) * 4]();
        // The nothrow form returns null on failure, which is turned into the library's own
        // exception here.
        if (m_data == nullptr)
            lang::throw_OutOfMemoryException();
    }
}

EGL_Palette::~EGL_Palette()
{
    delete[] m_data;
}

void EGL_Palette::setEntries(int first, const void* data, const SurfaceFormat& format, int count)
{
    if (data == nullptr || first < 0 || count <= 0 || first >= m_entries)
        return;
    // Compares with the room left instead of adding first and count, which could overflow. With
    // 256 entries, first 250 and count 10, 6 are copied.
    if (count > m_entries - first)
        count = m_entries - first;
    m_format.copyPixels(m_data + first * 4, SurfaceFormat(), nullptr, format, data, SurfaceFormat(), nullptr,
                        count);
}

void EGL_Palette::getEntries(int first, void* data, const SurfaceFormat& format, int count)
{
    if (data == nullptr || first < 0 || count <= 0 || first >= m_entries)
        return;
    // Elements of data beyond the clipped count are left untouched.
    if (count > m_entries - first)
        count = m_entries - first;
    format.copyPixels(data, SurfaceFormat(), nullptr, m_format, m_data + first * 4, SurfaceFormat(), nullptr,
                      count);
}

void EGL_Palette::lock(LockType)
{
}

void EGL_Palette::unlock()
{
}

} // namespace gr
