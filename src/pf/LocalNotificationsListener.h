#ifndef PF_LOCALNOTIFICATIONSLISTENER_H
#define PF_LOCALNOTIFICATIONSLISTENER_H

#include "lang/String.h"

namespace pf
{

/** Receives local notifications (never called on this platform). */
class LocalNotificationsListener
{
public:
    virtual ~LocalNotificationsListener() = default;
    virtual void notificationReceived(const lang::String& id) = 0;
};

} // pf

#endif // PF_LOCALNOTIFICATIONSLISTENER_H
