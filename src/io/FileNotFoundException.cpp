/*
 * Adds only a type, so handlers can single out this failure.
 */
#include "io/FileNotFoundException.h"

namespace io
{

FileNotFoundException::FileNotFoundException()
{
}

FileNotFoundException::FileNotFoundException(const lang::Format& message) :
    IOException(message)
{
}

} // io
