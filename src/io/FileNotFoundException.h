#ifndef IO_FILENOTFOUNDEXCEPTION_H
#define IO_FILENOTFOUNDEXCEPTION_H

#include "io/IOException.h"

namespace io
{

/**
 * A plain file that cannot be opened for writing.
 */
class FileNotFoundException :
    public IOException
{
public:
    FileNotFoundException();
    explicit FileNotFoundException(const lang::Format& message);
};

} // io

#endif // IO_FILENOTFOUNDEXCEPTION_H
