// Arbitrary text through the number scanner and the two parsers. The end
// position stays inside the text, errors are the documented codes with a
// zero result, no result is NaN, and chained scanning always stops.
#include "lang/Float.h"
#include "lang/FormatException.h"
#include "lang/Integer.h"
#include "lang/String.h"
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{

void checkEnd(const char* text, size_t length, const char* end)
{
    if (length == 0 ? end != text : (end < text || end >= text + length))
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Up to the first zero byte, as the callers' texts end.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const char* s = text.c_str();
    const size_t length = std::char_traits<char>::length(s);

    const char* end = nullptr;
    int error = -1;
    const double d = lang::String::scanDouble(s, &end, &error);
    checkEnd(s, length, end);
    if (std::isnan(d) || (error != 0 && error != 623 && error != 648) || (error != 0 && d != 0.0))
        abort();

    const char* floatEnd = nullptr;
    int floatError = -1;
    const float f = lang::Float::parse(s, &floatEnd, &floatError);
    if (floatEnd != end || floatError != error || std::isnan(f))
        abort();
    try
    {
        lang::Float::parse(s);
        if (error != 0)
            abort();
    }
    catch (const lang::FormatException&)
    {
        if (error == 0)
            abort();
    }

    const char* intEnd = nullptr;
    lang::Integer::parse(s, &intEnd);
    if (intEnd < s || intEnd > s + length)
        abort();

    // Chained scanning never leaves the text and never moves backwards.
    const char* p = s;
    for (size_t i = 0; i <= length; ++i)
    {
        const char* next = nullptr;
        lang::String::scanDouble(p, &next);
        checkEnd(s, length, next);
        if (next < p)
            abort();
        p = next;
    }
    return 0;
}
