// The frame probe of the timing build of the game library: per native
// frame, the time in the physics steps, in drawing the world
// ("drawGameNative"), in the rest of the frame step and the scripts, and in
// presenting (a glFinish at the frame's end, plus the time back in the
// launcher, which swaps, before the next frame). One line a frame goes to
// the file named by ORBALUNE_FRAME_TIMES (milliseconds), after a first
// line with the GL renderer; without that variable nothing is recorded.
#include "framework/FrameProbe.h"
#include "gr/EGL_GL.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace
{

typedef std::chrono::steady_clock Clock;

double millis(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

struct Recorder
{
    std::FILE* out = nullptr;
    bool started = false;
    Clock::time_point frameBegin, stageBegin, lastEnd;
    double physics = 0, draw = 0;
    int awake = 0, contacts = 0;
    int frames = 0;
} s_rec;

/** A timed stage: its begin noted, its time added up at its end. */
void timeStage(double& spent, Clock::time_point& began, Clock::time_point now, bool begin)
{
    if (begin)
        began = now;
    else
        spent += millis(began, now);
}

void mark(int stage, bool begin)
{
    Recorder& r = s_rec;
    const Clock::time_point now = Clock::now();
    switch (stage)
    {
    case framework::FrameProbe::FRAME:
        if (begin)
        {
            r.frameBegin = now;
            r.physics = 0;
            r.draw = 0;
            return;
        }
        {
            gr::gl.glFinish();
            const Clock::time_point finished = Clock::now();
            // The launcher's share (its swap) before this frame; none before the first.
            const double back = r.started ? millis(r.lastEnd, r.frameBegin) : 0.0;
            const double step = millis(r.frameBegin, now);
            const double present = millis(now, finished) + back;
            if (r.frames == 0)
            {
                const GLubyte* renderer = gr::gl.glGetString(GL_RENDERER);
                std::fprintf(r.out, "renderer %s\n", renderer != nullptr ? reinterpret_cast<const char*>(renderer) : "?");
            }
            std::fprintf(r.out, "%.4f %.4f %.4f %.4f %.4f %d %d\n", step + present, r.physics,
                         step - r.physics - r.draw, r.draw, present, r.awake, r.contacts);
            std::fflush(r.out);
            ++r.frames;
            r.started = true;
            r.lastEnd = Clock::now();
        }
        return;
    case framework::FrameProbe::PHYSICS:
        timeStage(r.physics, r.stageBegin, now, begin);
        return;
    case framework::FrameProbe::DRAW:
        timeStage(r.draw, r.stageBegin, now, begin);
        return;
    default:
        return;
    }
}

void world(int awake, int contacts)
{
    s_rec.awake = awake;
    s_rec.contacts = contacts;
}

const framework::FrameProbe::Hooks HOOKS = {&mark, &world};

struct Install
{
    Install()
    {
        const char* path = std::getenv("ORBALUNE_FRAME_TIMES");
        if (path == nullptr || *path == '\0')
            return;
        s_rec.out = std::fopen(path, "w");
        if (s_rec.out == nullptr)
        {
            std::fprintf(stderr, "frame times: cannot write %s\n", path);
            return;
        }
        framework::FrameProbe::install(&HOOKS);
    }
} s_install;

} // namespace
