#ifndef TESTAPP_RECORDINGAPP_H
#define TESTAPP_RECORDINGAPP_H

#include "framework/App.h"

namespace testapp
{

/**
 * The test build's application: records every event it receives (see
 * TestControl), keeps the base class's key and touch handling, clears the
 * screen to the test colour each frame, and at destruction writes its
 * record to "testapp-events.log" in the application data folder.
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
};

} // testapp

#endif // TESTAPP_RECORDINGAPP_H
