/*
 * Defines the empty destructor through which encodings are destroyed as Converters.
 */
#include "lang/Converter.h"

namespace lang
{

Converter::~Converter()
{
}

} // lang
