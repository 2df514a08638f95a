/*
 * Gives the abstract byte sink's destructor its out-of-line definition.
 */
#include "io/OutputStream.h"

namespace io
{

OutputStream::~OutputStream()
{
}

} // io
