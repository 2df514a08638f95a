/*
 * Gives the shared slots their storage, null before dynamic initialisation runs.
 */
#include "lang/GlobalStorage.h"

namespace lang
{

GlobalStorage GlobalStorage::sm_instance;

void GlobalStorage::release()
{
}

} // lang
