#include "pf/DeviceID.h"
#include "pf/DeviceIDImpl.h"
#include "pf/Report.h"

namespace pf
{

DeviceID::DeviceID() :
    m_impl(new DeviceIDImpl)
{
}

DeviceID::~DeviceID()
{
}

// The failure texts name only the Java call, never a value it returned.

lang::String DeviceID::getDeviceIDHash()
{
    lang::String hash;
    Report::guardedQuietly("DeviceID: getUniqueIdHash failed\n", [&] { hash = m_impl->getDeviceIDHash(); });
    return hash;
}

lang::Array<unsigned char> DeviceID::getDeviceID()
{
    lang::Array<unsigned char> id;
    Report::guardedQuietly("DeviceID: getUniqueId failed\n", [&] { id = m_impl->getDeviceID(); });
    return id;
}

} // pf
