#ifndef ORBALUNE_GAMEAPP_H
#define ORBALUNE_GAMEAPP_H

#include "framework/App.h"
#include "lang/Ptr.h"
#include "lang/String.h"
#include "math/float3.h"
#include "math/float3x4.h"

namespace gr
{
class Context;
}

namespace io
{
class FileBundle;
}

namespace lua
{
class LuaState;
}

namespace orbalune
{

class Admob;
class GameLua;
class ResourcePort;

/**
 * The game's application object. The constructor builds everything the
 * game runs on, in order: the interpreter and the 2D resources ("res"), the
 * data path, the bundle index, the script host and the shipped start-up
 * scripts, the scripts' key tables, the start-up assets with the mixer's
 * clip limits, the master volume, the analytics session and the ad bridge.
 * A failure part-way releases what was built (the host still saves the
 * settings) and propagates; the entry layer then fails start-up.
 *
 * Each frame advances the zoom (a smooth tween and a two-finger pinch),
 * fills the scripts' key tables for the five frame keys, applies the volume
 * keys, clears the screen to the host's background colour, runs the host's
 * frame and presents.
 *
 * Renderer thread only.
 */
class GameApp :
    public framework::App
{
public:
    GameApp(gr::Context* device, framework::OSInterface* os);
    ~GameApp() override;

    void update(float dt, gr::Context* device, int flags) override;
    void keyDown(KeyType key) override;
    void keyUp(KeyType key) override;
    void resolutionChanged() override;
    void mouseMove(int x, int y) override;
    void mouseWheel(int steps) override;
    void activate(bool active) override;
    bool activateAudio(bool active) override;

    GameLua* getGameLua() const;

    /** Loads the "en_EN" texts of the text set "TEXTS_BASIC" and uses that locale. */
    void initLocales();

    // What the scripts change through the host.
    float zoomScale() const                     {return m_zoomScale;}
    void setZoomScale(float scale)              {m_zoomScale = scale;}
    float previousScale() const                 {return m_previousScale;}
    void setPreviousScale(float scale)          {m_previousScale = scale;}
    void setMaxWorldScale(float scale)          {m_maxWorldScale = scale;}
    void enableSmoothZooming(bool enabled)      {m_smoothZooming = enabled;}
    void setWheelSimulation(bool enabled)       {m_wheelSimulation = enabled;}
    bool isAudioActive() const                  {return m_audioActive;}

    /**
     * The two-finger gesture detector (zoom and sweep; nothing calls it in
     * this game, whose pinch is the frame's): states 0 idle, 1 two fingers
     * down, 2 sweeping, 3 zooming, 4 waiting until no finger is down.
     */
    void UpdateMultitouch(float dt);
    int gestureState() const                    {return m_gestureState;}

    /** c·((t/d − 1)³ + 1) + b. */
    static float tweenEaseCubicOut(float t, float b, float c, float d);
    static float tweenEaseCubicInOut(float t, float b, float c, float d);

    /** The value within [size·margin/2, size·(1 − margin/2)] (the upper bound applied first). */
    static float safeLimit(float value, float size, float margin);
    /** The transform that takes the frame of the pair (a, b) to that of the pair (c, d). */
    static math::float3x4 spaceConversionMatrix(const math::float3& a, const math::float3& b,
                                                const math::float3& c, const math::float3& d);

    // Folder and model names of the build: set by framework::configure,
    // published to the scripts by the constructor, emptied again after.
    static lang::String s_datapath;
    static lang::String s_imagePath;
    static lang::String s_fontPath;
    static lang::String s_audioPath;
    static lang::String s_localizationPath;
    static lang::String s_levelPath;
    static lang::String s_scriptPath;
    static lang::String s_deviceModel;

    /** The game's title, version and maker, handed to the ad bridge. */
    static const char* const GAME_TITLE;
    static const char* const GAME_VERSION;
    static const char* const MAKER_NAME;

private:
    float m_zoomScale;
    float m_maxWorldScale;
    bool m_smoothZooming;
    float m_previousScale;
    bool m_audioActive;
    bool m_wheelSimulation;
    // Zoom tween; an elapsed time of -1 means no tween runs.
    float m_tweenStart;
    float m_tweenTarget;
    float m_tweenElapsed;
    float m_tweenDuration;
    // Two-finger gesture state (only the unused gesture detector reads it).
    int m_fingerX[2];
    int m_fingerY[2];
    float m_sweepDistance;
    float m_sweepTime;
    float m_sweepSpeed;
    int m_gestureState;
    int m_previousGestureState;
    float m_gestureStartX[2];
    float m_gestureStartY[2];
    float m_gestureStartDistance;
    float m_gestureStartScale;
    bool m_wasFullScreen;
    // The pinch zoom of the frame (two touches); per application, so a pinch
    // never carries over into a later start-up.
    bool m_pinchZooming;
    float m_pinchInitialDistance;
    float m_pinchInitialScale;
    lang::Ptr<io::FileBundle> m_bundle;
    lang::Ptr<lua::LuaState> m_lua;
    lang::Ptr<GameLua> m_host;
    Admob* m_admob;
    lang::Ptr<ResourcePort> m_resources;
    bool m_pressedEdges[KEY_COUNT];
    bool m_releasedEdges[KEY_COUNT];

    void startUp(gr::Context* device);
    /** The destructor's releases, in order; also after a failed start-up. */
    void release();
    void startAnalyticsSession();
    void updateZoomTween(float dt);
    void updatePinch();
    void updateKeys();
    void updateVolume();
    void updateResolution(gr::Context* device);
    void changeVolume(float step);
    static void clearFolderNames();
    void setGestureState(int state);
};

} // orbalune

#endif // ORBALUNE_GAMEAPP_H
