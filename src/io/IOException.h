#ifndef IO_IOEXCEPTION_H
#define IO_IOEXCEPTION_H

#include "lang/Exception.h"

namespace io
{

/**
 * Failure of input or output and of malformed data: short reads, files that
 * cannot be opened, read or written, over-long paths, malformed text and
 * data files. io::FileNotFoundException and io::DataCorruptedException
 * derive from it.
 */
class IOException :
    public lang::Exception
{
public:
    IOException();
    explicit IOException(const lang::Format& message);
};

} // io

#endif // IO_IOEXCEPTION_H
