#include "pf/DeviceID.h"
#include "pf/DeviceIDImpl.h"
#include "lang/Debug.h"
#include "lang/Throwable.h"
#include <exception>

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
    try
    {
        return m_impl->getDeviceIDHash();
    }
    catch (const lang::Throwable&)
    {
        lang::Debug::printf("DeviceID: getUniqueIdHash failed\n");
    }
    catch (const std::exception&)
    {
        lang::Debug::printf("DeviceID: getUniqueIdHash failed\n");
    }
    return lang::String();
}

lang::Array<unsigned char> DeviceID::getDeviceID()
{
    try
    {
        return m_impl->getDeviceID();
    }
    catch (const lang::Throwable&)
    {
        lang::Debug::printf("DeviceID: getUniqueId failed\n");
    }
    catch (const std::exception&)
    {
        lang::Debug::printf("DeviceID: getUniqueId failed\n");
    }
    return lang::Array<unsigned char>();
}

} // pf
