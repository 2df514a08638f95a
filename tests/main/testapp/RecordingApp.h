#ifndef TESTAPP_RECORDINGAPP_H
#define TESTAPP_RECORDINGAPP_H

#include "audio/AudioOutput.h"
#include "framework/App.h"
#include "lang/Ptr.h"

namespace testapp
{

/**
 * The test build's application: records every event it receives (see
 * TestControl), keeps the base class's key and touch handling, clears the
 * screen to the test colour each frame, and at destruction writes its
 * record to "testapp-events.log" in the application data folder.
 *
 * When the environment variable ORBALUNE_TESTAPP_SOUND names a shipped WAV
 * file, activating the audio plays it once through a 22050 Hz 16-bit mono
 * output at volume SOUND_VOLUME (queued before the output starts, so the
 * track's first pull begins with it); deactivating stops the output.
 */
class RecordingApp :
    public framework::App
{
public:
    explicit RecordingApp(framework::OSInterface* os);
    ~RecordingApp() override;

    void update(float dt, gr::Context* device, int flags) override;
    void keyDown(KeyType key) override;
    void keyUp(KeyType key) override;
    void orientationChanged() override;
    void resolutionChanged() override;
    void mouseMove(int x, int y) override;
    void mouseWheel(int steps) override;
    void touchBegan(const framework::TouchEvent& event) override;
    void touchMoved(const framework::TouchEvent& event) override;
    void touchEnded(const framework::TouchEvent& event) override;
    void activate(bool active) override;
    bool activateAudio(bool active) override;

    /** The log's name in the application data folder. */
    static const char* const LOG_NAME;
    /** The volume the sound plays at. */
    static const float SOUND_VOLUME;

private:
    lang::Ptr<audio::AudioOutput> m_output;
    lang::Ptr<audio::AudioClip> m_sound;

    void startSound();
};

} // testapp

#endif // TESTAPP_RECORDINGAPP_H
