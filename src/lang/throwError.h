#ifndef LANG_THROWERROR_H
#define LANG_THROWERROR_H

namespace lang
{

/**
 * Throws a copy of the given exception with the type identity of its class,
 * so that a handler for the class or for any of its bases catches it.
 *
 * The throw pattern of the whole library:
 *     throwError(IOException(Format("Failed to open {0}", name)));
 */
template <class T>
[[noreturn]] void throwError(T e)
{
    throw e;
}

/** Throws OutOfMemoryException with an empty message. */
[[noreturn]] void throw_OutOfMemoryException();

} // namespace lang

#endif // LANG_THROWERROR_H
