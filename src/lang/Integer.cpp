#include "lang/Integer.h"
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace lang
{

int Integer::parse(const char* text, const char** end, int*)
{
    // strtol saturates at the range of long, which is 64 bits wide on some
    // targets and 32 on others; clamping to int gives every target the
    // 32-bit answer. errno is left as the caller had it.
    const int savedErrno = errno;
    char* stop = nullptr;
    const long v = std::strtol(text, &stop, 10);
    errno = savedErrno;
    if (end != nullptr)
        *end = stop;
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

} // namespace lang
