#ifndef PF_LOCALNOTIFICATIONSIMPL_H
#define PF_LOCALNOTIFICATIONSIMPL_H

#include "lang/Object.h"

namespace pf
{

/** Local notifications: not available on this platform, so it holds nothing. */
class LocalNotificationsImpl :
    public lang::Object
{
};

} // pf

#endif // PF_LOCALNOTIFICATIONSIMPL_H
