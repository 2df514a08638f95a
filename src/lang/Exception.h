#ifndef LANG_EXCEPTION_H
#define LANG_EXCEPTION_H

#include "lang/Throwable.h"

namespace lang
{

/** General failure of any subsystem (missing resource, unsupported format, script-host failure). */
class Exception :
    public Throwable
{
public:
    /** Empty message. */
    Exception()
    {
    }

    Exception(const Format& msg) :
        Throwable(msg)
    {
    }
};

} // namespace lang

#endif // LANG_EXCEPTION_H
