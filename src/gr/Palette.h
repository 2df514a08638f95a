#ifndef GR_PALETTE_H
#define GR_PALETTE_H

#include "gr/ContextObject.h"

namespace gr
{

class SurfaceFormat;

/** A table of colours for the palette pixel formats ("P4", "P8"). */
class Palette :
    public ContextObject
{
public:
    Palette();
    ~Palette() override;

    /** Stores count entries given in format, from palette entry first on. */
    virtual void setEntries(int first, const void* data, const SurfaceFormat& format, int count) = 0;

    /** Writes count entries into data in format (see the implementation for the offsets). */
    virtual void getEntries(int first, void* data, const SurfaceFormat& format, int count) = 0;

    virtual int entries() const = 0;
};

} // namespace gr

#endif // GR_PALETTE_H
