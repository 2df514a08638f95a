/*
 * Passes both ways of building a rendering failure on to lang::Exception, adding no state.
 */
#include "gr_formats/GraphicsException.h"

namespace gr
{

GraphicsException::GraphicsException()
{
}

GraphicsException::GraphicsException(const lang::Format& message) :
    lang::Exception(message)
{
}

} // gr
