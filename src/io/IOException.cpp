/*
 * Passes the message to lang::Exception, whose handlers catch this type too.
 */
#include "io/IOException.h"

namespace io
{

IOException::IOException()
{
}

IOException::IOException(const lang::Format& message) :
    lang::Exception(message)
{
}

} // io
