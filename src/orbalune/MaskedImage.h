#ifndef ORBALUNE_MASKEDIMAGE_H
#define ORBALUNE_MASKEDIMAGE_H

#include "lang/Object.h"

namespace gr
{
class Context;
}

namespace orbalune
{

/**
 * The batch of masked sprites the host draws over the device. Stand-in of
 * this build: it keeps the device and draws nothing yet.
 */
class MaskedImage :
    public lang::Object
{
public:
    explicit MaskedImage(gr::Context* device);
    ~MaskedImage() override;

    gr::Context* device() const                 {return m_device;}

private:
    gr::Context* m_device;
};

} // orbalune

#endif // ORBALUNE_MASKEDIMAGE_H
