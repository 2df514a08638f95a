/*
 * Implements the notification service as a stub: queries and requests return false, the other
 * operations do nothing, and no argument is kept. The implementation object is created but not
 * consulted.
 */
#include "pf/LocalNotifications.h"
#include "pf/LocalNotificationsImpl.h"

namespace pf
{

LocalNotifications::LocalNotifications() :
    m_impl(new LocalNotificationsImpl)
{
}

LocalNotifications::~LocalNotifications()
{
}

bool LocalNotifications::isAvailable() const
{
    return false;
}

bool LocalNotifications::addNotificationAfter(const lang::String&, float, const lang::String&)
{
    return false;
}

bool LocalNotifications::removeNotification(const lang::String&)
{
    return false;
}

void LocalNotifications::removeAllNotifications()
{
}

// The pointer is not stored, so the caller may delete the listener without removing it.
void LocalNotifications::addListener(LocalNotificationsListener*)
{
}

void LocalNotifications::removeListener(LocalNotificationsListener*)
{
}

void LocalNotifications::checkForNotifications()
{
}

} // pf
