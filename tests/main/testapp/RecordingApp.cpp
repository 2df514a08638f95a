/*
 * Turns each callback from the framework into a line of text in TestControl, whose settings also
 * steer what the app does. Most input and activation handlers first give TestControl the chance to
 * throw, then record, and touch and activation events go on to the base class afterwards. A frame
 * is recorded, drawn, presented and may then ask to quit. Audio activation drives an optional
 * sound whose output is created once and restarted later. The destructor writes the collected text
 * to a file.
 */
#include "testapp/RecordingApp.h"
#include "testapp/TestControl.h"
#include "audio/AudioClip.h"
#include "lang/Throwable.h"
#include "gr/Context.h"
#include "io/AppDataOutputStream.h"
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace testapp
{

const char* const RecordingApp::LOG_NAME = "testapp-events.log";
const float RecordingApp::SOUND_VOLUME = 0.3f;

namespace
{

// Declared apart from its definition because GCC does not accept the attribute in this position on
// a definition. It makes the compiler check the arguments against the format.
std::string line(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

std::string line(const char* format, ...)
{
    // vsnprintf cuts longer text to 255 characters plus the terminator.
    char text[256];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    return text;
}

} // namespace

RecordingApp::RecordingApp(framework::OSInterface* os) :
    App(os)
{
    TestControl::record("created");
}

RecordingApp::~RecordingApp()
{
    // Recorded before the text is fetched below, so that the written log can include it.
    TestControl::record("destroyed");
    // Destructors must not throw: a log that cannot be written is dropped.
    try
    {
        // Nothing is written without a data folder or in quiet mode.
        if (io::AppDataOutputStream::m_rootPath.length() > 0 && !TestControl::quiet)
        {
            io::AppDataOutputStream out{lang::String(LOG_NAME)};
            const std::string text = TestControl::eventText();
            out.write(text.data(), static_cast<int>(text.size()));
        }
    }
    catch (...)
    {
    }
}

void RecordingApp::update(float dt, gr::Context* device, int flags)
{
    // Quiet mode skips the whole frame: no record, no drawing, no present and no quit.
    if (TestControl::quiet)
        return;
    // Comes before the record, so a frame that throws here leaves no update line.
    TestControl::maybeThrow("update");
    TestControl::record(line("update %.6f %d time=%.6f", dt, flags, device->time()));
    {
        // The inner block ends the scene before present is called.
        gr::Context::RenderScene scene(device);
        device->clear(TestControl::clearColour, true, true, true);
        // Colour 0 means no fill. Otherwise a quarter of the screen is covered: on 800 by 600, a
        // 400 by 300 rectangle from 0, 0.
        if (TestControl::fillColour != 0)
            device->fillRect2D(TestControl::fillColour, 0, 0, device->width() / 2, device->height() / 2);
    }
    device->present();
    // Resetting after each present keeps the counts from adding up across frames.
    device->statistics().reset();
    // A negative code means keep running, so 0 can still be used as an exit code.
    if (TestControl::quitCode >= 0)
        quit(TestControl::quitCode);
}

void RecordingApp::keyDown(KeyType key)
{
    TestControl::maybeThrow("keyDown");
    TestControl::record(line("keyDown %s", toString(key)));
}

void RecordingApp::keyUp(KeyType key)
{
    TestControl::maybeThrow("keyUp");
    TestControl::record(line("keyUp %s", toString(key)));
}

void RecordingApp::orientationChanged()
{
    TestControl::record("orientationChanged");
}

void RecordingApp::resolutionChanged()
{
    TestControl::record("resolutionChanged");
}

void RecordingApp::mouseMove(int x, int y)
{
    TestControl::maybeThrow("mouseMove");
    TestControl::record(line("mouseMove %d %d", x, y));
}

void RecordingApp::mouseWheel(int steps)
{
    TestControl::record(line("mouseWheel %d", steps));
}

void RecordingApp::touchBegan(const framework::TouchEvent& event)
{
    TestControl::maybeThrow("touchBegan");
    TestControl::record(line("touchBegan %d %d %d", event.id, event.x, event.y));
    App::touchBegan(event);
}

void RecordingApp::touchMoved(const framework::TouchEvent& event)
{
    TestControl::maybeThrow("touchMoved");
    TestControl::record(line("touchMoved %d %d %d", event.id, event.x, event.y));
    App::touchMoved(event);
}

void RecordingApp::touchEnded(const framework::TouchEvent& event)
{
    TestControl::maybeThrow("touchEnded");
    TestControl::record(line("touchEnded %d %d %d", event.id, event.x, event.y));
    App::touchEnded(event);
}

void RecordingApp::activate(bool active)
{
    // The two directions are separate throw points, while the record uses one name with 1 or 0.
    TestControl::maybeThrow(active ? "activate" : "deactivate");
    TestControl::record(line("activate %d", active ? 1 : 0));
    App::activate(active);
}

bool RecordingApp::activateAudio(bool active)
{
    TestControl::maybeThrow(active ? "activateAudio" : "deactivateAudio");
    TestControl::record(line("activateAudio %d", active ? 1 : 0));
    // Stopping keeps m_output, which is how startSound later tells a resume from a first start.
    if (active)
        startSound();
    else if (m_output != nullptr)
        m_output->stopOutput();
    return App::activateAudio(active);
}

void RecordingApp::startSound()
{
    const char* name = std::getenv("ORBALUNE_TESTAPP_SOUND");
    // Unset and empty both mean that no sound is wanted.
    if (name == nullptr || *name == 0)
        return;
    try
    {
        // After a pause the output starts again; the sound played once.
        if (m_output != nullptr)
        {
            m_output->startOutput();
            return;
        }
        m_sound = new audio::AudioClip(nullptr, path(lang::String(name)));
        m_output = new audio::AudioOutput(audio::AudioConfiguration(1, 16, 22050));
        // The mixer takes plays once started; the Java track pulls only
        // after startOutput, so the first pull begins with the sound.
        m_output->mixer().start();
        m_output->playClip(m_sound, SOUND_VOLUME, false, 0);
        m_output->startOutput();
        TestControl::record(line("sound %s", name));
    }
    catch (const lang::Throwable& error)
    {
        TestControl::record(std::string("sound failed: ") + error.getMessage().format().c_str());
        // Dropping the output makes the next activation try the whole setup again instead of
        // restarting a half-prepared one. The error itself ends here as a record, so activateAudio
        // still reaches the base class.
        m_output = nullptr;
    }
}

} // testapp
