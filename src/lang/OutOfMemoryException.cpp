/*
 * Hands a message-less OutOfMemoryException to throwError, for allocations that yielded nothing.
 */
#include "lang/OutOfMemoryException.h"
#include "lang/throwError.h"

namespace lang
{

void throw_OutOfMemoryException()
{
    throwError(OutOfMemoryException());
}

} // namespace lang
