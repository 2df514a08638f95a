#include "orbalune/MaskedImage.h"

namespace orbalune
{

MaskedImage::MaskedImage(gr::Context* device) :
    m_device(device)
{
}

MaskedImage::~MaskedImage()
{
}

} // orbalune
