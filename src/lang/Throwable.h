#ifndef LANG_THROWABLE_H
#define LANG_THROWABLE_H

#include "lang/Format.h"
#include "lang/throwError.h"

namespace lang
{

/**
 * Root of the exception tree: carries its message as an unexpanded Format.
 * The derived classes add no fields, so every exception is copied member
 * by member and handlers receive it by reference.
 *
 * Constructing from a Format expands the message once for the debug trace,
 * so a malformed pattern throws FormatException from the constructor.
 */
class Throwable
{
public:
    /** Empty message. */
    Throwable();

    /** Copies the message and expands it once (see the class comment). */
    Throwable(const Format& msg);

    const Format& getMessage() const            {return m_msg;}

    /** Prints "EXCEPTION: <message>\n" to standard output. */
    void showExceptionDialog() const;

private:
    Format m_msg;
};

} // namespace lang

#endif // LANG_THROWABLE_H
