/*
 * Holds the static state through which Java tests steer the test application and read back what
 * happened. A reset points the entry layer's diagnostics at a function here that appends to a
 * vector, and setting the clock makes the frame clock read a variable here. The state outlives any
 * one application, so a test that needs the defaults must reset first.
 */
#include "testapp/TestControl.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "main/Diagnostics.h"
#include "main/FrameClock.h"

namespace testapp
{

std::vector<std::string> TestControl::events;
std::vector<std::string> TestControl::diagnostics;
bool TestControl::factoryFails = false;
bool TestControl::deviceReady = true;
std::string TestControl::throwIn;
TestControl::ThrowKind TestControl::throwKind = TestControl::THROW_NONE;
int TestControl::quitCode = -1;
bool TestControl::quiet = false;
unsigned TestControl::clearColour = 0xFF3366CCu;
unsigned TestControl::fillColour = 0;
std::uint64_t TestControl::clockMicros = 0;
bool TestControl::testClock = false;

namespace
{

void collectDiagnostic(const char* line)
{
    TestControl::diagnostics.push_back(line);
}

std::uint64_t readTestClock()
{
    return TestControl::clockMicros;
}

} // namespace

void TestControl::reset()
{
    events.clear();
    diagnostics.clear();
    factoryFails = false;
    deviceReady = true;
    throwIn.clear();
    throwKind = THROW_NONE;
    quitCode = -1;
    quiet = false;
    clearColour = 0xFF3366CCu;
    fillColour = 0;
    clockMicros = 0;
    testClock = false;
    entry::FrameClock::setSource(nullptr);
    entry::Diagnostics::setSink(&collectDiagnostic);
}

void TestControl::record(const std::string& line)
{
    if (!quiet)
        events.push_back(line);
}

void TestControl::maybeThrow(const char* event)
{
    // The event is compared by content, and nothing is cleared after a throw, so each later call
    // with the same event throws again until the knobs change.
    if (throwKind == THROW_NONE || throwIn != event)
        return;
    if (throwKind == THROW_LANG)
        lang::throwError(lang::Exception(lang::Format("Test failure in {0}", event)));
    throw 42;
}

void TestControl::setClock(std::uint64_t micros)
{
    clockMicros = micros;
    testClock = true;
    entry::FrameClock::setSource(&readTestClock);
}

std::string TestControl::eventText()
{
    std::string text;
    for (const std::string& line : events)
    {
        text += line;
        text += '\n';
    }
    return text;
}

} // testapp

