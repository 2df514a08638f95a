#ifndef GR_EGL_PALETTE_H
#define GR_EGL_PALETTE_H

#include "gr/Palette.h"
#include "gr_formats/SurfaceFormat.h"

namespace gr
{

/** A palette kept on the CPU: entries of 4 bytes in "A8R8G8B8", all zero when new. */
class EGL_Palette :
    public Palette
{
public:
    /** Throws lang::OutOfMemoryException when the entries cannot be allocated. */
    explicit EGL_Palette(int entries);
    ~EGL_Palette() override;

    /**
     * Converts count entries of data (in format) into the palette from
     * entry first on; entries outside the palette are skipped.
     */
    void setEntries(int first, const void* data, const SurfaceFormat& format, int count) override;

    /**
     * Converts count palette entries, from entry first on, into data (in
     * format); entries outside the palette are skipped.
     */
    void getEntries(int first, void* data, const SurfaceFormat& format, int count) override;

    int entries() const override                {return m_entries;}
    SurfaceFormat format() const                {return m_format;}
    const void* data() const                    {return m_data;}

    /** Does nothing. */
    void lock(LockType type) override;
    /** Does nothing. */
    void unlock() override;

private:
    unsigned char* m_data;
    int m_entries;
    SurfaceFormat m_format;

    EGL_Palette(const EGL_Palette&) = delete;
    EGL_Palette& operator=(const EGL_Palette&) = delete;
};

} // namespace gr

#endif // GR_EGL_PALETTE_H
