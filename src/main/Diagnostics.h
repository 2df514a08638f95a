#ifndef MAIN_DIAGNOSTICS_H
#define MAIN_DIAGNOSTICS_H

namespace lang
{
class Throwable;
}

namespace entry
{

/**
 * Diagnostic lines of the entry layer. Each goes to lang::Debug::printf
 * (silent in the shipped configuration) and, when a test build installed
 * one, to a sink that sees the formatted line.
 */
class Diagnostics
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
     * Reports an exception that an entry point caught: the line first, then
     * the exception's dialog ("EXCEPTION: <message>" on standard output);
     * a failure while showing the message is swallowed.
     */
    static void reportThrowable(const char* line, const lang::Throwable& error);

    Diagnostics() = delete;
};

} // entry

#endif // MAIN_DIAGNOSTICS_H
