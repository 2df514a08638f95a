#ifndef LANG_OUTOFMEMORYEXCEPTION_H
#define LANG_OUTOFMEMORYEXCEPTION_H

#include "lang/Exception.h"

namespace lang
{

/** An allocation that yielded nothing; the message is empty. */
class OutOfMemoryException :
    public Exception
{
public:
    /** Empty message. */
    OutOfMemoryException()
    {
    }

    OutOfMemoryException(const Format& msg) :
        Exception(msg)
    {
    }
};

} // namespace lang

#endif // LANG_OUTOFMEMORYEXCEPTION_H
