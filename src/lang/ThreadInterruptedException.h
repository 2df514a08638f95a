#ifndef LANG_THREADINTERRUPTEDEXCEPTION_H
#define LANG_THREADINTERRUPTEDEXCEPTION_H

#include "lang/Exception.h"

namespace lang
{

/** Declared for thread bodies, which catch and drop it; nothing throws it. */
class ThreadInterruptedException :
    public Exception
{
public:
    /** Empty message. */
    ThreadInterruptedException()
    {
    }

    ThreadInterruptedException(const Format& msg) :
        Exception(msg)
    {
    }
};

} // namespace lang

#endif // LANG_THREADINTERRUPTEDEXCEPTION_H
