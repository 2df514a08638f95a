#ifndef ORBALUNE_ATOMICFILEWRITE_H
#define ORBALUNE_ATOMICFILEWRITE_H

#include "lang/Array.h"
#include "lang/String.h"

#include <functional>
#include <mutex>

namespace orbalune
{

/**
 * Writes bytes to path + ".tmp", forced to storage, and renames it over path
 * only when all of it was written: a failed write leaves the previous file
 * as it was. Throws io::IOException naming path when the file cannot be
 * written or renamed.
 *
 * With stillWanted, that question is asked right before the rename, holding
 * lock when one is given; false drops the temporary file and leaves path
 * alone, without an error (a download whose result is no longer wanted).
 */
void writeFileAtomically(const lang::String& path, const lang::Array<unsigned char>& bytes,
                         std::mutex* lock = nullptr, const std::function<bool()>& stillWanted = nullptr);

} // orbalune

#endif // ORBALUNE_ATOMICFILEWRITE_H
