#ifndef PF_REPORT_H
#define PF_REPORT_H

#include "lang/Debug.h"
#include "lang/Throwable.h"
#include <exception>

namespace pf
{

/**
 * The one guard of the platform services that turns a C++ exception into a
 * diagnostic line (lang::Debug::printf) instead of letting it go on.
 */
class Report
{
public:
    /**
     * Runs body; no exception leaves. One that escapes is printed as
     * "<prefix>: <message>\n" (a lang::Throwable's message or a
     * std::exception's what()), anything else as "<prefix>: <unknown>\n".
     * @return true when body ran to its end.
     */
    template <class Body>
    static bool guarded(const char* prefix, const char* unknown, Body&& body)
    {
        try
        {
            body();
            return true;
        }
        catch (const lang::Throwable& error)
        {
            printMessage(prefix, error);
        }
        catch (const std::exception& error)
        {
            lang::Debug::printf("%s: %s\n", prefix, error.what());
        }
        catch (...)
        {
            lang::Debug::printf("%s: %s\n", prefix, unknown);
        }
        return false;
    }

    /**
     * Runs body; no exception leaves. Whatever escapes prints the fixed
     * line, never the exception's message (for calls whose failure text
     * might carry a value that must not be shown).
     */
    template <class Body>
    static bool guardedQuietly(const char* line, Body&& body)
    {
        try
        {
            body();
            return true;
        }
        catch (...)
        {
            lang::Debug::printf("%s", line);
        }
        return false;
    }

    Report() = delete;

private:
    /** "<prefix>: <message>\n"; a message that cannot be formatted prints as "(no message)". */
    static void printMessage(const char* prefix, const lang::Throwable& error);
};

} // pf

#endif // PF_REPORT_H
