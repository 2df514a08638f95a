/*
 * Implements full-screen video as a stub that refuses each request and ignores its observer.
 */
#include "pf/VideoPlayer.h"
#include "pf/VideoPlayerImpl.h"

namespace pf
{

VideoPlayer::VideoPlayer() :
    m_impl(new VideoPlayerImpl)
{
}

VideoPlayer::~VideoPlayer()
{
}

bool VideoPlayer::playFullscreen(const lang::String&, VideoPlayerObserver*)
{
    return false;
}

} // pf
