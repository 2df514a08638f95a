#include "lang/Array.h"
#include <cstdlib>

namespace lang
{

template <>
char* Array<char>::newArrayRaw(int bytes)
{
    // A negative count becomes a huge size_t, which malloc refuses; 0 asks
    // for one byte so that a valid pointer comes back on every C library.
    char* p = static_cast<char*>(malloc(bytes == 0 ? 1 : static_cast<std::size_t>(bytes)));
    if (p == nullptr)
        throw_OutOfMemoryException();
    return p;
}

} // namespace lang
