#ifndef PF_REPORT_H
#define PF_REPORT_H

#include "lang/Throwable.h"
#include <exception>

namespace pf
{

/**
 * The platform services' diagnostic lines and the one guard that turns a
 * C++ exception into such a line. Each line goes to lang::Debug::printf
 * (silent in the shipped configuration) and, when a test installed one, to
 * a sink that sees the formatted line. Renderer thread only.
 */
class Report
{
public:
    /** Receives each formatted line. */
    typedef void (*Sink)(const char* line);

    /** printf-style; callers pass fixed patterns only. */
    static void printf(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 1, 2)))
#endif
        ;

    /** Installs a sink; null removes it. */
    static void setSink(Sink sink);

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
            printf("%s: %s\n", prefix, error.what());
        }
        catch (...)
        {
            printf("%s: %s\n", prefix, unknown);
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
            printf("%s", line);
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
