#ifndef TESTS_GR_DEVICEGLFIXTURE_H
#define TESTS_GR_DEVICEGLFIXTURE_H

#include "gr/EGL_Context.h"
#include "gr/Image.h"
#include "gr_formats/SurfaceFormat.h"
#include "lang/Ptr.h"

#include "support/GlFixture.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

/**
 * A GL pbuffer with a rendering device over it. The device is released
 * before the GL context goes.
 */
class DeviceGlFixture :
    public GlFixture
{
protected:
    DeviceGlFixture()
    {
        device = gr::EGL_createContext(width(), height(), gr::Context::ORIENTATION_0);
        recorder.clear();
    }

    ~DeviceGlFixture() override
    {
        device = nullptr;
    }

    /**
     * A new GL context with a width x height surface and a new device at
     * the orientation (a device starts from GL's initial state, so it
     * always gets a fresh context).
     */
    void makeDevice(int width, int height, gr::Context::OrientationType orientation = gr::Context::ORIENTATION_0)
    {
        device = nullptr;
        makeSurface(width, height);
        device = gr::EGL_createContext(width, height, orientation);
        recorder.clear();
    }

    /** GL draw calls recorded since the last clear. */
    int drawCalls() const
    {
        return recorder.count("glDrawArrays") + recorder.count("glDrawElements");
    }

    /** Clears the whole screen to an opaque colour. */
    void clearScreen(std::uint32_t argb)
    {
        device->clear(argb, true, true, false);
    }

    /** 0xAARRGGBB values as "A8R8G8B8" bytes (blue, green, red, alpha). */
    static std::vector<unsigned char> argbBytes(const std::vector<std::uint32_t>& argb)
    {
        std::vector<unsigned char> out;
        for (std::uint32_t c : argb)
        {
            out.push_back(static_cast<unsigned char>(c));
            out.push_back(static_cast<unsigned char>(c >> 8));
            out.push_back(static_cast<unsigned char>(c >> 16));
            out.push_back(static_cast<unsigned char>(c >> 24));
        }
        return out;
    }

    /** A width x height image filled from 0xAARRGGBB values, row by row. */
    lang::Ptr<gr::Image> makeImage(int width, int height, const std::vector<std::uint32_t>& argb)
    {
        lang::Ptr<gr::Image> image =
            device->createImage(width, height, 0, gr::SurfaceFormat(gr::SurfaceFormat::A8R8G8B8), nullptr);
        const std::vector<unsigned char> bytes = argbBytes(argb);
        image->blt(0, 0, bytes.data(), width * 4, 0, width, height, gr::SurfaceFormat::A8R8G8B8, nullptr,
                   gr::SurfaceFormat());
        return image;
    }

    /** Whether every channel of two 0xAARRGGBB values differs by at most tolerance. */
    static bool near(std::uint32_t a, std::uint32_t b, int tolerance)
    {
        for (int shift = 0; shift < 32; shift += 8)
        {
            const int ca = static_cast<int>((a >> shift) & 0xFF);
            const int cb = static_cast<int>((b >> shift) & 0xFF);
            if (std::abs(ca - cb) > tolerance)
                return false;
        }
        return true;
    }

    lang::Ptr<gr::EGL_Context> device;
};

#endif // TESTS_GR_DEVICEGLFIXTURE_H
