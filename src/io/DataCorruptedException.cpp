/*
 * Both constructors add no state and leave the message to IOException.
 */
#include "io/DataCorruptedException.h"

namespace io
{

DataCorruptedException::DataCorruptedException()
{
}

DataCorruptedException::DataCorruptedException(const lang::Format& message) :
    IOException(message)
{
}

} // io
