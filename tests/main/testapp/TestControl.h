#ifndef TESTAPP_TESTCONTROL_H
#define TESTAPP_TESTCONTROL_H

#include <cstdint>
#include <string>
#include <vector>

namespace testapp
{

/**
 * What the Java tests set and read in the test build: the record of every
 * event the test application received, the entry layer's diagnostic lines,
 * and the knobs (failing factory, device readiness, injected failures,
 * quit request, clear colour, the frame clock). Renderer thread only.
 */
class TestControl
{
public:
    /** How an injected failure is thrown. */
    enum ThrowKind
    {
        THROW_NONE = 0,
        /** A lang::Exception "Test failure in {0}". */
        THROW_LANG = 1,
        /** Something that is not a lang::Throwable (an int). */
        THROW_OTHER = 2
    };

    static std::vector<std::string> events;
    static std::vector<std::string> diagnostics;

    static bool factoryFails;
    static bool deviceReady;
    static std::string throwIn;
    static ThrowKind throwKind;
    /** Exit code the next updates quit with; negative: none. */
    static int quitCode;
    /** When set, the application does nothing at all (benchmark). */
    static bool quiet;
    static unsigned clearColour;
    /** When not 0, each update also fills the top-left quarter in this colour through the 2D batcher. */
    static unsigned fillColour;
    /** The frame clock in microseconds while testClock is set. */
    static std::uint64_t clockMicros;
    static bool testClock;

    /** Everything back to its defaults; the records emptied; the wall clock. */
    static void reset();

    /** Appends a line to the event record (unless quiet). */
    static void record(const std::string& line);

    /** Throws as configured when the event is the one to fail in. */
    static void maybeThrow(const char* event);

    /** Installs the test clock, at micros. */
    static void setClock(std::uint64_t micros);

    /** The whole record as text, one event a line. */
    static std::string eventText();

    TestControl() = delete;
};

} // testapp

#endif // TESTAPP_TESTCONTROL_H
