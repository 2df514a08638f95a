#ifndef IO_FILEDESCRIPTOR_H
#define IO_FILEDESCRIPTOR_H

#include "lang/String.h"

namespace io
{

/**
 * Where a member of a file bundle lies: the bundle file's path, and the
 * member's byte offset and size there. The default value (an empty path,
 * offset and size 0) stands for an absent member.
 */
class FileDescriptor
{
public:
    lang::String bundle;
    int offset;
    int size;

    FileDescriptor() :
        offset(0),
        size(0)
    {
    }

    FileDescriptor(const lang::String& bundlePath, int memberOffset, int memberSize) :
        bundle(bundlePath),
        offset(memberOffset),
        size(memberSize)
    {
    }
};

} // io

#endif // IO_FILEDESCRIPTOR_H
