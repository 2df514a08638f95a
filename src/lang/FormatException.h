#ifndef LANG_FORMATEXCEPTION_H
#define LANG_FORMATEXCEPTION_H

#include "lang/Exception.h"

namespace lang
{

/** A malformed message pattern or a malformed number. */
class FormatException :
    public Exception
{
public:
    /** Empty message. */
    FormatException()
    {
    }

    FormatException(const Format& msg) :
        Exception(msg)
    {
    }
};

} // namespace lang

#endif // LANG_FORMATEXCEPTION_H
