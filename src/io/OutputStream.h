#ifndef IO_OUTPUTSTREAM_H
#define IO_OUTPUTSTREAM_H

#include "lang/Object.h"
#include "lang/String.h"

namespace io
{

/**
 * Abstract sink of bytes. Failures are not reported through a result:
 * the file-backed writers throw io::IOException.
 */
class OutputStream :
    public lang::Object
{
public:
    ~OutputStream() override;

    /** Writes count bytes; a count of 0 or less writes nothing. */
    virtual void write(const void* data, int count) = 0;

    /** The stream's name for messages. */
    virtual lang::String toString() const = 0;
};

} // io

#endif // IO_OUTPUTSTREAM_H
