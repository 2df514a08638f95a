#ifndef PF_LAUNCHERIMPL_H
#define PF_LAUNCHERIMPL_H

#include "lang/Object.h"
#include "lang/String.h"

namespace pf
{

/** The Java side of Launcher: the renderer's "openURL". */
class LauncherImpl :
    public lang::Object
{
public:
    /** Asks Java to open the address; Java failures throw lang::Exception. */
    void openURL(const lang::String& url);
};

} // pf

#endif // PF_LAUNCHERIMPL_H
