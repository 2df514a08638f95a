#ifndef IO_DATACORRUPTEDEXCEPTION_H
#define IO_DATACORRUPTEDEXCEPTION_H

#include "io/IOException.h"

namespace io
{

/**
 * A malformed record in a file bundle index.
 */
class DataCorruptedException :
    public IOException
{
public:
    DataCorruptedException();
    explicit DataCorruptedException(const lang::Format& message);
};

} // io

#endif // IO_DATACORRUPTEDEXCEPTION_H
