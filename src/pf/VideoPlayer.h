#ifndef PF_VIDEOPLAYER_H
#define PF_VIDEOPLAYER_H

#include "lang/Object.h"
#include "lang/Ptr.h"
#include "lang/String.h"

namespace pf
{

class VideoPlayerImpl;
class VideoPlayerObserver;

/** Full-screen video: not available on this platform. */
class VideoPlayer :
    public lang::Object
{
public:
    VideoPlayer();
    ~VideoPlayer() override;

    /** False at once; the observer is never called. */
    bool playFullscreen(const lang::String& name, VideoPlayerObserver* observer);

private:
    lang::Ptr<VideoPlayerImpl> m_impl;
};

} // pf

#endif // PF_VIDEOPLAYER_H
