/*
 * Gives callers a complete notification interface over a privately held implementation object,
 * while the definitions behind it only return false or do nothing.
 */
#ifndef PF_LOCALNOTIFICATIONS_H
#define PF_LOCALNOTIFICATIONS_H

#include "lang/Object.h"
#include "lang/Ptr.h"
#include "lang/String.h"

namespace pf
{

class LocalNotificationsImpl;
class LocalNotificationsListener;

/** Local notifications: not available on this platform; every operation says so at once. */
class LocalNotifications :
    public lang::Object
{
public:
    LocalNotifications();
    ~LocalNotifications() override;

    // False here matches the false that adding and removing return, so a caller can ask first and
    // skip both.
    bool isAvailable() const;
    bool addNotificationAfter(const lang::String& id, float seconds, const lang::String& text);
    bool removeNotification(const lang::String& id);
    void removeAllNotifications();
    // Ownership stays with the caller.
    void addListener(LocalNotificationsListener* listener);
    void removeListener(LocalNotificationsListener* listener);
    void checkForNotifications();

private:
    lang::Ptr<LocalNotificationsImpl> m_impl;
};

} // pf

#endif // PF_LOCALNOTIFICATIONS_H
