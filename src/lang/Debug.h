#ifndef LANG_DEBUG_H
#define LANG_DEBUG_H

namespace lang
{

/**
 * Diagnostic output. Silent in this configuration: nothing is printed, but
 * a test may install a sink that sees each formatted line.
 */
class Debug
{
public:
    /** Receives each formatted line (at most 1023 bytes of it). */
    typedef void (*Sink)(const char* line);

    /** printf-style diagnostic print; prints nothing, and goes to the sink when one is installed. */
    static void printf(const char* fmt, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 1, 2)))
#endif
        ;

    /** Installs a sink (null removes it); any thread. */
    static void setSink(Sink sink);

    /**
     * The part of a source path after its second-to-last "/" (last
     * directory and file name); a path with fewer than two "/" whole.
     */
    static const char* stripSourceFilename(const char* path);
};

} // namespace lang

#endif // LANG_DEBUG_H
