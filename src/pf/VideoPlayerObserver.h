#ifndef PF_VIDEOPLAYEROBSERVER_H
#define PF_VIDEOPLAYEROBSERVER_H

namespace pf
{

/** Told when a full-screen video ends (never on this platform). */
class VideoPlayerObserver
{
public:
    virtual void videoPlayEnded() = 0;

protected:
    // Not deleted through this interface.
    ~VideoPlayerObserver() = default;
};

} // pf

#endif // PF_VIDEOPLAYEROBSERVER_H
