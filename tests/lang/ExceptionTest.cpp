/*
 * Checks how exceptions are thrown, carry their text and are printed, along with two Debug
 * helpers. An exception's message is a Format, and its text is expanded from there through
 * getMessage(). throwError() throws a copy that keeps the class of its argument. The tests of
 * printed output start capturing before the call they examine.
 */
#include "lang/Debug.h"
#include "lang/Exception.h"
#include "lang/FormatException.h"
#include "lang/OutOfMemoryException.h"
#include "lang/ThreadInterruptedException.h"
#include "lang/Throwable.h"
#include "lang/throwError.h"
#include <cstdio>
#include <gtest/gtest.h>
#include <string>

namespace
{

using lang::Format;

std::string text(const lang::Throwable& e)
{
    // The std::string takes its copy of the characters before the temporary String returned by
    // format() is destroyed at the end of the statement.
    return e.getMessage().format().c_str();
}

TEST(ExceptionTest, ThrowErrorThrowsTheClassSoBasesCatchIt)
{
    try
    {
        lang::throwError(lang::FormatException(Format("bad {0} at {1}", "x", 3)));
    }
    catch (const lang::Exception& e)
    {
        // The handler names the base class, but the bare throw below rethrows the object itself,
        // so a copy cut down to Exception would fail there.
        EXPECT_EQ(text(e), "bad x at 3");
        // Still the thrown class underneath.
        EXPECT_THROW(throw, lang::FormatException);
    }

    EXPECT_THROW(lang::throwError(lang::Exception(Format("e"))), lang::Throwable);
    EXPECT_THROW(lang::throwError(lang::ThreadInterruptedException()), lang::Exception);
    EXPECT_THROW(lang::throwError(lang::OutOfMemoryException()), lang::Exception);

    // The thrown object is a copy: the original can go out of scope.
    lang::Exception* thrownFrom = nullptr;
    try
    {
        lang::Exception original(Format("copied {0}", "message"));
        // Kept for comparing addresses only. original is gone by the time the handler runs, so the
        // pointer must not be dereferenced.
        thrownFrom = &original;
        lang::throwError(original);
    }
    catch (lang::Exception& e)
    {
        EXPECT_NE(&e, thrownFrom);
        EXPECT_EQ(text(e), "copied message");
    }
}

TEST(ExceptionTest, OutOfMemoryHasAnEmptyMessage)
{
    try
    {
        lang::throw_OutOfMemoryException();
    }
    catch (const lang::OutOfMemoryException& e)
    {
        EXPECT_EQ(text(e), "");
        EXPECT_EQ(e.getMessage().arguments(), 0);
        // Leaves the test as passed; the line after the handler is reached only if nothing was
        // thrown.
        return;
    }
    ADD_FAILURE() << "no OutOfMemoryException";
}

TEST(ExceptionTest, EveryExceptionIsJustItsMessage)
{
    // Equal sizes mean that the classes store nothing besides the message. A data member added to
    // one of them would show here.
    EXPECT_EQ(sizeof(lang::Throwable), sizeof(Format));
    EXPECT_EQ(sizeof(lang::Exception), sizeof(Format));
    EXPECT_EQ(sizeof(lang::FormatException), sizeof(Format));
    EXPECT_EQ(sizeof(lang::OutOfMemoryException), sizeof(Format));
    EXPECT_EQ(sizeof(lang::ThreadInterruptedException), sizeof(Format));

    const lang::Exception empty;
    EXPECT_EQ(text(empty), "");
    EXPECT_EQ(empty.getMessage().pattern().length(), 0);
}

TEST(ExceptionTest, ShowExceptionDialogPrintsTheMessage)
{
    // The d format drops the fraction toward zero, so -2.5 is printed as -2.
    lang::Exception e(Format("Failed to open {0} ({1,d})", "a file name longer than the inline buffer", -2.5));
    testing::internal::CaptureStdout();
    e.showExceptionDialog();
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "EXCEPTION: Failed to open a file name longer than the inline buffer (-2)\n");
}

TEST(ExceptionTest, DebugPrintIsSilent)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // Takes a printf format, not the {0} patterns of Format. Neither this call nor building an
    // exception may write to stdout or stderr.
    lang::Debug::printf("value %d %s\n", 1, "two");
    lang::Exception quiet(Format("constructed {0}", 1));
    fflush(stdout);
    fflush(stderr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(ExceptionTest, StripSourceFilenameKeepsLastDirectoryAndFile)
{
    struct Case
    {
        const char* path;
        const char* stripped;
    };
    // What follows the second-last slash is kept, or the whole path if it has fewer than two. A
    // slash at the end or the start counts too, so "a/b/" gives "b/" and "//x" gives "/x".
    const Case cases[] = {
        {"/work/src/lang/String.cpp", "lang/String.cpp"},
        {"lang/String.cpp", "lang/String.cpp"},
        {"String.cpp", "String.cpp"},
        {"a/b/", "b/"},
        {"//x", "/x"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(lang::Debug::stripSourceFilename(c.path), c.stripped) << c.path;
}

} // namespace
