#ifndef PF_VIDEOPLAYERIMPL_H
#define PF_VIDEOPLAYERIMPL_H

#include "lang/Object.h"

namespace pf
{

/** Full-screen video: not available on this platform, so it holds nothing. */
class VideoPlayerImpl :
    public lang::Object
{
};

} // pf

#endif // PF_VIDEOPLAYERIMPL_H
