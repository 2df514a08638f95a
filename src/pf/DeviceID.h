#ifndef PF_DEVICEID_H
#define PF_DEVICEID_H

#include "lang/Array.h"
#include "lang/Object.h"
#include "lang/Ptr.h"
#include "lang/String.h"

namespace pf
{

class DeviceIDImpl;

/**
 * The device identifier from the Java side. Failures give empty results;
 * the identifier itself never goes into a diagnostic.
 */
class DeviceID :
    public lang::Object
{
public:
    DeviceID();
    ~DeviceID() override;

    /** The hash: at most 128 characters, each narrowed to its low byte, up to the first zero byte. */
    lang::String getDeviceIDHash();

    /** Every character's low byte. */
    lang::Array<unsigned char> getDeviceID();

private:
    lang::Ptr<DeviceIDImpl> m_impl;
};

} // pf

#endif // PF_DEVICEID_H
