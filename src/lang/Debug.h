#ifndef LANG_DEBUG_H
#define LANG_DEBUG_H

namespace lang
{

/** Diagnostic output. Silent in this configuration. */
class Debug
{
public:
    /** printf-style diagnostic print; goes nowhere unless a sink is set. */
    static void printf(const char* fmt, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 1, 2)))
#endif
        ;

    /** Receives each diagnostic, already formatted. */
    typedef void (*Sink)(const char* text);

    /**
     * Sends the diagnostics to sink from now on (null: nowhere, the
     * default). For tests that watch what a component reports.
     */
    static void setSink(Sink sink);

    /**
     * The part of a source path after its second-to-last "/" (last
     * directory and file name); a path with fewer than two "/" whole.
     */
    static const char* stripSourceFilename(const char* path);
};

} // namespace lang

#endif // LANG_DEBUG_H
