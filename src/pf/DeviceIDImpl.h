#ifndef PF_DEVICEIDIMPL_H
#define PF_DEVICEIDIMPL_H

#include "lang/Array.h"
#include "lang/Object.h"
#include "lang/String.h"

namespace pf
{

/** The Java side of DeviceID: the renderer's "getUniqueIdHash" and "getUniqueId". */
class DeviceIDImpl :
    public lang::Object
{
public:
    /** Java failures throw lang::Exception, whose text never holds the identifier. */
    lang::String getDeviceIDHash();
    lang::Array<unsigned char> getDeviceID();

    /** Longest hash kept, in UTF-16 units. */
    static const int MAX_HASH_UNITS = 128;
};

} // pf

#endif // PF_DEVICEIDIMPL_H
