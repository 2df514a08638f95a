/*
 * Ties the game together: start-up builds the script state, resources, host and ad bridge, update
 * drives each frame, and the input handlers note what the next frame needs. Key edges wait in
 * arrays until updateKeys copies them into script tables, just before the host runs. Wheel, pinch
 * and the multitouch states all steer m_zoomScale, which updateZoomTween clamps once per frame.
 * The destructor and a failed start-up share one release routine.
 */
#include "orbalune/GameApp.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

#include "framework/OSInterface.h"
#include "gr/Context.h"
#include "io/FileBundle.h"
#include "io/FileInputStream.h"
#include "io/Secrets.h"
#include "lua/LuaStackRestore.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"
#include "orbalune/Admob.h"
#include "orbalune/GameFlurry.h"
#include "orbalune/GameLua.h"
#include "math/float3x3.h"
#include "orbalune/ResourcePort.h"

namespace orbalune
{

// These names are read while a GameApp is being built, so they must be set before that. startUp
// passes the folder names on to the scripts and then empties them; the data path lasts until
// release.
lang::String GameApp::s_datapath;
lang::String GameApp::s_imagePath;
lang::String GameApp::s_fontPath;
lang::String GameApp::s_audioPath;
lang::String GameApp::s_localizationPath;
lang::String GameApp::s_levelPath;
lang::String GameApp::s_scriptPath;
lang::String GameApp::s_deviceModel;

const char* const GameApp::GAME_TITLE = "Orbalune";
const char* const GameApp::GAME_VERSION = "1.4.0";
const char* const GameApp::MAKER_NAME = "Pelmo Games";

namespace
{

const float MIN_ZOOM = 0.01f;
const float MAX_ZOOM = 100.0f;
const float VOLUME_STEP = 0.1f;

// The keys whose edges and state each frame reports to the scripts.
const framework::App::KeyType FRAME_KEYS[] = {
    framework::App::LBUTTON, framework::App::KEY_BACK, framework::App::KEY_MENU,
    framework::App::VOLUME_UP, framework::App::VOLUME_DOWN,
};

const char* const SHADERS_2D[] = {
    "shaders/2d-sprite-alpha-masked", "shaders/2d-sprite", "shaders/2d-sprite-alpha",
    "shaders/2d-vertexcolor-alpha", "shaders/2d-vertexcolor",
};

float clampZoom(float scale)
{
    if (scale < MIN_ZOOM)
        return MIN_ZOOM;
    if (scale > MAX_ZOOM)
        return MAX_ZOOM;
    return scale;
}

float clampUnit(float value)
{
    if (value < 0.0f)
        return 0.0f;
    if (value > 1.0f)
        return 1.0f;
    return value;
}

/** True when the field holds a number (a numeral string does not count). */
bool holdsNumber(const lua::LuaTable& table, const char* key)
{
    lua::LuaState* state = table.getLuaState();
    lua::LuaStackRestore restore(state);
    lua::LuaState::checkStack(state->getState(), 1);
    table.pushMember(key);
    return state->type(-1) == lua::LuaState::TYPE_NUMBER;
}

} // namespace

// Members get known values before startUp runs, because it can throw at many points and release
// must then cope with whatever exists, such as an m_admob that is still null.
GameApp::GameApp(gr::Context* device, framework::OSInterface* os) :
    framework::App(os),
    m_zoomScale(1.0f),
    m_maxWorldScale(1.0f),
    m_smoothZooming(true),
    m_previousScale(1.0f),
    m_audioActive(false),
    m_wheelSimulation(false),
    m_tweenStart(1.0f),
    m_tweenTarget(1.0f),
    m_tweenElapsed(-1.0f),
    m_tweenDuration(-1.0f),
    m_fingerX{0, 0},
    m_fingerY{0, 0},
    m_sweepDistance(0.0f),
    m_sweepTime(0.0f),
    m_sweepSpeed(0.0f),
    m_gestureState(0),
    m_previousGestureState(0),
    m_gestureStartX{0.0f, 0.0f},
    m_gestureStartY{0.0f, 0.0f},
    m_gestureStartDistance(-1.0f),
    m_gestureStartScale(1.0f),
    m_wasFullScreen(true),
    m_pinchZooming(false),
    m_pinchInitialDistance(0.0f),
    m_pinchInitialScale(1.0f),
    m_admob(nullptr),
    m_pressedEdges(),
    m_releasedEdges()
{
    try
    {
        startUp(device);
    }
    catch (...)
    {
        // The base destructor runs, ours does not: release what was built.
        release();
        clearFolderNames();
        throw;
    }
}

// The order matters: the host needs the resources and the script state, the script files are
// loaded before createAssets, and the ad bridge takes the finished host. An exception from here
// reaches the constructor, which releases what was built.
void GameApp::startUp(gr::Context* device)
{
    m_lua = new lua::LuaState();
    m_resources = ResourcePort::create(m_lua, device);

    setDataPath(s_datapath);
    device->setShaderPath(path("shaders/"));
    m_resources->setPath(path(""));

    m_wasFullScreen = true;
    m_bundle = new io::FileBundle();
    try
    {
        m_bundle->parseIndex(path("bundleIndex.idx"), path(""));
        // Published only after the index has been parsed, so a missing or broken bundle never
        // becomes the global one. The failure is not fatal: start-up goes on without it.
        io::FileInputStream::sm_fileBundle = m_bundle;
    }
    catch (...)
    {
        std::printf("Can't find bundle, using files directly...\n");
        std::fflush(stdout);
    }

    m_host = new GameLua(this, m_resources, m_lua, device);
    m_host->setString("imagePath", s_imagePath);
    m_host->setString("fontPath", s_fontPath);
    m_host->setString("audioPath", s_audioPath);
    m_host->setString("localizationPath", s_localizationPath);
    m_host->setString("levelPath", s_levelPath);
    m_host->setString("scriptPath", s_scriptPath);
    m_host->setString("deviceModel", s_deviceModel);
    m_host->setBoolean("isLiteVersion", false);
    m_host->setBoolean("isBetaVersion", false);
    m_host->setBoolean("isHDVersion", false);

    m_host->loadLuaFile(s_scriptPath + "/starLimits.lua", "starTable");
    m_host->loadLuaFile(s_scriptPath + "/particles.lua", "particleTable");
    m_host->loadLuaFile(s_scriptPath + "/loadlist.lua", "");
    m_host->compile(path(s_scriptPath + "/gamelogic.lua"));

    // The last use of s_scriptPath is just above; moving a script load below this call would leave
    // it with an empty folder name.
    clearFolderNames();

    if (device->platform() == gr::Context::PLATFORM_GLES2)
    {
        for (const char* shader : SHADERS_2D)
            device->createShader(path(shader), 0);
    }

    // Gives each key a boolean entry in all three tables before a script can ask for it.
    // updateKeys later refreshes only the keys in FRAME_KEYS.
    for (int key = 0; key < KEY_COUNT; ++key)
    {
        m_pressedEdges[key] = false;
        m_releasedEdges[key] = false;
        const char* name = toString(static_cast<KeyType>(key));
        m_host->keyPressed().setBoolean(name, false);
        m_host->keyReleased().setBoolean(name, false);
        m_host->keyHold().setBoolean(name, false);
    }

    m_host->createAssets();

    // Full volume applies unless the settings hold a real number.
    float volume = 1.0f;
    if (m_host->isTable("settings"))
    {
        lua::LuaTable settings = m_host->getTable("settings");
        if (holdsNumber(settings, "volume"))
            volume = settings.getNumber("volume");
    }
    m_resources->setMasterVolume(volume);

    // A silent device switches the setting itself off, which activateAudio later reads before it
    // starts the output.
    if (getOSInterface() != nullptr && getOSInterface()->isSilentProfile() && m_host->isTable("settings"))
        m_host->getTable("settings").setBoolean("audioEnabled", false);

    startAnalyticsSession();

    m_admob = new Admob(this, m_host, device, "game", GAME_TITLE, GAME_VERSION, MAKER_NAME);
    m_host->prepareAdMob(m_admob);

    m_tweenElapsed = -1.0f;
    m_tweenDuration = -1.0f;
    m_smoothZooming = true;
}

GameApp::~GameApp()
{
    release();
}

// Takes things down in reverse order of dependence and copes with parts startUp never reached. The
// host gives up its ad bridge before the bridge is deleted, and the host goes before the script
// state it was built on.
void GameApp::release()
{
    GameFlurry::endSession();
    if (m_host)
        m_host->prepareAdMob(nullptr);
    delete m_admob;
    m_admob = nullptr;
    s_datapath = "";
    m_resources = nullptr;
    // The host's destructor saves the settings and never throws.
    m_host = nullptr;
    m_lua = nullptr;
    // Cleared before the bundle is let go, so that no dangling global pointer remains, and only
    // when it is still ours: a bundle installed by someone else stays.
    if (io::FileInputStream::sm_fileBundle == m_bundle.ptr())
        io::FileInputStream::sm_fileBundle = nullptr;
    m_bundle = nullptr;
}

void GameApp::clearFolderNames()
{
    s_imagePath = "";
    s_fontPath = "";
    s_audioPath = "";
    s_localizationPath = "";
    s_levelPath = "";
    s_scriptPath = "";
    s_deviceModel = "";
}

void GameApp::startAnalyticsSession()
{
    // "settings" must be a table here: anything else is a script failure.
    lua::LuaTable settings = m_host->getTable("settings");
    // A missing isPremium, or one that is not a boolean, counts as not premium.
    bool premium = settings.isBoolean("isPremium") && settings.getBoolean("isPremium");
    GameFlurry::startSession(io::Secrets::analyticsKey(premium).c_str());
}

GameLua* GameApp::getGameLua() const
{
    return m_host;
}

void GameApp::initLocales()
{
    m_resources->loadLocale("TEXTS_BASIC", "en_EN");
    m_resources->useLocale("en_EN");
}

// b is the start value, c the change, t the elapsed time and d the duration, which must not be 0.
// The motion starts fast and slows down: at half the time u is -0.5, so 1 - 0.125 = 0.875 of the
// change is done.
float GameApp::tweenEaseCubicOut(float t, float b, float c, float d)
{
    float u = t / d - 1.0f;
    return c * (u * u * u + 1.0f) + b;
}

float GameApp::tweenEaseCubicInOut(float t, float b, float c, float d)
{
    float u = t / (d / 2.0f);
    if (u < 1.0f)
        return c / 2.0f * u * u * u + b;
    u -= 2.0f;
    return c / 2.0f * (u * u * u + 2.0f) + b;
}

// Keys are published before updateVolume, which reads them from the script table. The inner block
// ends the render scene before present. wheelTriggered is reset last, so the scripts see a wheel
// turn in one host update only.
void GameApp::update(float dt, gr::Context* device, int)
{
    updateZoomTween(dt);
    updatePinch();
    updateKeys();
    updateVolume();
    updateResolution(device);
    {
        gr::Context::RenderScene scene(device);
        device->clear(m_host->getBGColor(), true, true, true);
        m_host->update(dt);
    }
    device->present();
    device->statistics().reset();
    m_host->cursor().setBoolean("wheelTriggered", false);
}

void GameApp::updateZoomTween(float dt)
{
    // An elapsed time of -1 means that no tween is running.
    if (m_smoothZooming && m_tweenElapsed > -1.0f)
    {
        m_tweenElapsed += dt;
        m_zoomScale = tweenEaseCubicOut(m_tweenElapsed, m_tweenStart, m_tweenTarget - m_tweenStart, m_tweenDuration);
        // The curve runs past the target after its end: 0.6 s into a 0.5 s tween it gives 1.008 of
        // the change. The scale is therefore set to the target exactly.
        if (m_tweenElapsed > m_tweenDuration)
        {
            m_tweenElapsed = -1.0f;
            m_zoomScale = m_tweenTarget;
        }
    }
    m_zoomScale = clampZoom(m_zoomScale);
}

// Scales the zoom by the ratio of the present finger distance to the one at the start: 100 growing
// to 150 turns zoom 1 into 1.5. It runs after updateZoomTween, so a pinch overrides a running
// tween, and its result is clamped in the next frame.
void GameApp::updatePinch()
{
    const lang::Array<framework::TouchEvent>& active = touches();
    if (active.size() != 2)
    {
        m_pinchZooming = false;
        return;
    }
    float dx = static_cast<float>(active[0].x - active[1].x);
    float dy = static_cast<float>(active[0].y - active[1].y);
    float distance = std::sqrt(dx * dx + dy * dy);
    if (!m_pinchZooming)
    {
        m_pinchZooming = true;
        m_pinchInitialDistance = distance;
        m_pinchInitialScale = m_zoomScale;
    }
    // Two touches that begin on the same point give distance 0, which would be divided by; the
    // zoom then stays as it is.
    if (m_pinchInitialDistance > FLT_MIN && m_pinchInitialDistance < FLT_MAX)
        m_zoomScale = distance / m_pinchInitialDistance * m_pinchInitialScale;
}

// Edges are cleared once published, so a press or release shows for one frame, and a key tapped
// between two frames shows both. keyHold takes the present state instead.
void GameApp::updateKeys()
{
    for (KeyType key : FRAME_KEYS)
    {
        const char* name = toString(key);
        m_host->keyPressed().setBoolean(name, m_pressedEdges[key]);
        m_host->keyReleased().setBoolean(name, m_releasedEdges[key]);
        m_host->keyHold().setBoolean(name, isKeyDown(key));
        m_pressedEdges[key] = false;
        m_releasedEdges[key] = false;
    }
}

// Sets the output and the script setting together, so that startUp can restore the volume if the
// settings are kept. A step beyond the range stops at its end: 0.95 + 0.1 gives 1.
void GameApp::changeVolume(float step)
{
    float volume = clampUnit(m_resources->getMasterVolume() + step);
    m_resources->setMasterVolume(volume);
    // "settings" must be a table here: anything else is a script failure.
    m_host->getTable("settings").setNumber("volume", volume);
}

// Reads press edges, not held keys, so holding a volume key down does not repeat the step.
void GameApp::updateVolume()
{
    lua::LuaTable& pressed = m_host->keyPressed();
    if (pressed.getBoolean("VOLUME_UP") || pressed.getBoolean("ADD"))
        changeVolume(VOLUME_STEP);
    if (pressed.getBoolean("VOLUME_DOWN") || pressed.getBoolean("SUBTRACT"))
        changeVolume(-VOLUME_STEP);
}

// The scripts ask for a change by setting changeResolution. The request is cleared once handled,
// even without an OS interface, or it would be repeated each frame. Any wantedResolution other
// than "FULL" means half size.
void GameApp::updateResolution(gr::Context* device)
{
    GameLua& host = *m_host;
    if (!(host.isString("deviceModel") && host.getString("deviceModel") == "iphone4"))
        return;
    if (!(host.isBoolean("changeResolution") && host.getBoolean("changeResolution")))
        return;
    framework::OSInterface* os = getOSInterface();
    if (os != nullptr)
    {
        if (host.isString("wantedResolution") && host.getString("wantedResolution") == "FULL")
        {
            os->setResolution(device->nativeWidth(), device->nativeHeight());
            std::printf("Retina resolution\n");
        }
        else
        {
            os->setResolution(device->nativeWidth() / 2, device->nativeHeight() / 2);
            std::printf("Half resolution\n");
        }
    }
    host.setBoolean("changeResolution", false);
}

// Only notes the edge; several presses of one key before the next frame merge into one.
void GameApp::keyDown(KeyType key)
{
    m_pressedEdges[key] = true;
}

void GameApp::keyUp(KeyType key)
{
    m_releasedEdges[key] = true;
}

void GameApp::resolutionChanged()
{
}

// The old position is read before it is overwritten, since the deltas are taken from it. With
// several moves in one frame, dx and dy describe the last move, not their sum.
void GameApp::mouseMove(int x, int y)
{
    if (!m_host)
        return;
    lua::LuaTable& cursor = m_host->cursor();
    float oldX = cursor.getNumber("x");
    float oldY = cursor.getNumber("y");
    cursor.setNumber("x", static_cast<float>(x));
    cursor.setNumber("y", static_cast<float>(y));
    cursor.setNumber("dx", static_cast<float>(x) - oldX);
    cursor.setNumber("dy", static_cast<float>(y) - oldY);
}

// In states 1 to 3 the fingers own the zoom, so the wheel is ignored unless it is being simulated.
// Otherwise the wheel sets a tween target, or the scale directly when smooth zooming is off, and
// the turn is reported to the scripts.
void GameApp::mouseWheel(int steps)
{
    if (m_gestureState >= 1 && m_gestureState <= 3 && !m_wheelSimulation)
        return;
    float step = m_zoomScale < 1.0f ? 0.1f : 0.2f;
    if (m_smoothZooming)
    {
        m_previousScale = m_zoomScale;
        if (isKeyDown(SHIFT))
            step *= 0.05f;
        // A further turn during a tween moves the target by half a step and starts again from the
        // present scale. With target 1.2, scale 1.1 and 0.2 s elapsed, one step up gives target
        // 1.3, reached in 0.8 s.
        if (m_tweenElapsed > -1.0f && m_zoomScale > 0.6f && m_zoomScale < m_maxWorldScale)
        {
            m_tweenTarget = clampZoom(m_tweenTarget + static_cast<float>(steps) * step * 0.5f);
            m_tweenStart = m_zoomScale;
            m_tweenDuration = 1.0f - m_tweenElapsed;
            m_tweenElapsed = 0.0f;
        }
        else
        {
            // A fresh tween: one step up from scale 1 aims at 1.2 and takes 0.5 s; below 1 the
            // steps are half as large.
            m_tweenTarget = clampZoom(m_zoomScale + static_cast<float>(steps) * step);
            m_tweenStart = m_zoomScale;
            m_tweenElapsed = 0.0f;
            m_tweenDuration = 0.5f;
        }
    }
    else if (!isKeyDown(CONTROL))
    {
        m_previousScale = m_zoomScale;
        if (isKeyDown(SHIFT))
            step *= 0.05f;
        if ((steps < 0 && m_zoomScale > MIN_ZOOM) || (steps > 0 && m_zoomScale < MAX_ZOOM))
            m_zoomScale += static_cast<float>(steps) * step;
        m_zoomScale = clampZoom(m_zoomScale);
    }
    // Reported even when CONTROL kept the zoom unchanged above, so scripts can use the wheel for
    // something else.
    if (m_host)
    {
        m_host->cursor().setNumber("wheel", static_cast<float>(steps));
        m_host->cursor().setBoolean("wheelTriggered", true);
    }
}

// Analytics sessions follow the active state: one is started on each activation and ended on
// deactivation, before the base class and the host are told.
void GameApp::activate(bool active)
{
    if (active)
        startAnalyticsSession();
    else
        GameFlurry::endSession();
    framework::App::activate(active);
    if (m_host)
        m_host->activate(active);
}

// The result tells only whether the output started: output that is switched off or absent counts
// as success, and a failing input is not reported. A missing audioEnabled means enabled.
// Deactivation stops both directions whatever the setting says.
bool GameApp::activateAudio(bool active)
{
    m_audioActive = active;
    bool enabled = true;
    if (m_host && m_host->isTable("settings"))
    {
        lua::LuaTable settings = m_host->getTable("settings");
        if (settings.isBoolean("audioEnabled") && !settings.getBoolean("audioEnabled"))
            enabled = false;
    }
    if (active)
    {
        bool result = true;
        if (enabled && m_resources->hasAudioOutput())
            result = m_resources->startAudioOutput();
        if (m_resources->hasAudioInput())
            m_resources->startAudioInput();
        return result;
    }
    m_resources->stopAudioInput();
    m_resources->stopAudioOutput();
    return true;
}

// Keeps value away from both edges by half the margin, a fraction of size: size 1000 and margin
// 0.1 allow 50 to 950.
float GameApp::safeLimit(float value, float size, float margin)
{
    const float high = size * (1.0f - margin / 2.0f);
    const float low = size * margin / 2.0f;
    if (value > high)
        value = high;
    if (value < low)
        value = low;
    return value;
}

// Each pair of points defines a frame with its origin at the first point and its turn and scale
// taken from the xy difference. The result leaves the frame of a and b and enters that of c and d,
// so a lands on c. a and b must differ in x or y, or their frame has no inverse.
math::float3x4 GameApp::spaceConversionMatrix(const math::float3& a, const math::float3& b, const math::float3& c,
                                              const math::float3& d)
{
    auto frame = [](const math::float3& p, const math::float3& q) {
        const math::float3x3 r(q.x - p.x, -(q.y - p.y), 0.0f,
                               q.y - p.y, q.x - p.x, 0.0f,
                               q.z - p.z, q.z - p.z, 1.0f);
        return math::float3x4(r, p);
    };
    return frame(c, d) * frame(a, b).inverse();
}

// Setting the present state again changes nothing, so m_previousGestureState keeps the last
// different state.
void GameApp::setGestureState(int state)
{
    if (state == m_gestureState)
        return;
    m_previousGestureState = m_gestureState;
    m_gestureState = state;
    if (state == 0)
        m_gestureStartDistance = -1.0f;
}

// The states are: 0 idle, 1 two fingers down but the gesture undecided, 2 a horizontal sweep, 3 a
// pinch zoom, 4 waiting until all fingers are lifted. A "selectedPlink" table in the scripts
// blocks new gestures and sends a running one to state 4.
void GameApp::UpdateMultitouch(float dt)
{
    framework::OSInterface* os = getOSInterface();
    const bool fullScreen = os != nullptr && os->isFullscreen();
    // The mouse is captured on the change to full screen only, not in every call.
    if (fullScreen && !m_wasFullScreen)
        os->captureMouse(true);
    m_wasFullScreen = fullScreen;
    // Outside full screen each call starts again from 0, so a gesture never gets past state 1.
    if (!fullScreen)
        setGestureState(0);

    const lang::Array<framework::TouchEvent>& active = touches();
    const int count = active.size();
    const bool selected = m_host && m_host->isTable("selectedPlink");
    auto distance = [&active]() {
        const float dx = static_cast<float>(active[0].x - active[1].x);
        const float dy = static_cast<float>(active[0].y - active[1].y);
        return std::sqrt(dx * dx + dy * dy);
    };

    switch (m_gestureState)
    {
    case 0:
        if (!selected && count == 2)
        {
            for (int i = 0; i < 2; ++i)
            {
                m_gestureStartX[i] = static_cast<float>(active[i].x);
                m_gestureStartY[i] = static_cast<float>(active[i].y);
            }
            m_gestureStartDistance = distance();
            m_gestureStartScale = m_zoomScale;
            setGestureState(1);
        }
        break;
    case 1:
        if (selected || count != 2)
        {
            setGestureState(4);
            break;
        }
        {
            float mx[2];
            float my[2];
            float length[2];
            for (int i = 0; i < 2; ++i)
            {
                mx[i] = static_cast<float>(active[i].x) - m_gestureStartX[i];
                my[i] = static_cast<float>(active[i].y) - m_gestureStartY[i];
                length[i] = std::sqrt(mx[i] * mx[i] + my[i] * my[i]);
            }
            // Both fingers must have moved more than 5 units before the gesture is judged, which
            // also keeps the lengths divided by below from being 0.
            if (length[0] > 5.0f && length[1] > 5.0f)
            {
                // Near -1 the fingers move in opposite directions, near 1 together. Moves of (10,
                // 0) and (-8, 1) give about -0.99 and start a zoom. A common move becomes a sweep
                // only when the first finger's path is nearly horizontal.
                const float cosine = (mx[0] * mx[1] + my[0] * my[1]) / (length[0] * length[1]);
                const float x0 = mx[0] / length[0];
                if (cosine >= -1.0f && cosine <= -0.9f)
                {
                    m_host->getTable("multitouchZoom").setNumber("zoomCoolingTime", -1.0f);
                    // Measured anew, so the zoom starts from m_gestureStartScale without jumping
                    // by the distance already covered while undecided.
                    m_gestureStartDistance = distance();
                    setGestureState(3);
                }
                else if (cosine >= 0.9f && cosine <= 1.0f &&
                         ((x0 >= 0.9f && x0 <= 1.0f) || (x0 >= -1.0f && x0 <= -0.9f)))
                {
                    for (int i = 0; i < 2; ++i)
                    {
                        m_fingerX[i] = active[i].x;
                        m_fingerY[i] = active[i].y;
                    }
                    m_sweepDistance = 0.0f;
                    m_sweepTime = 0.0f;
                    setGestureState(2);
                }
            }
        }
        break;
    case 2:
        if (selected)
        {
            setGestureState(4);
        }
        else if (count == 2)
        {
            lua::LuaTable sweep = m_host->getTable("multitouchSweep");
            const float offsetX = static_cast<float>(active[0].x - m_fingerX[0]);
            const float offsetY = static_cast<float>(active[0].y - m_fingerY[0]);
            sweep.setNumber("sweepOffsetX", offsetX);
            sweep.setNumber("sweepOffsetY", offsetY);
            sweep.setNumber("sweepCurrentX", static_cast<float>(active[0].x));
            sweep.setNumber("sweepCurrentY", static_cast<float>(active[0].y));
            sweep.setBoolean("isSweepping", true);
            m_sweepDistance += offsetX;
            m_sweepTime += dt;
            // Distance and time start over after half a second, so the speed at release reflects
            // recent movement, not the whole sweep.
            if (m_sweepTime >= 0.5f)
            {
                m_sweepDistance = 0.0f;
                m_sweepTime = 0.0f;
            }
            for (int i = 0; i < 2; ++i)
            {
                m_fingerX[i] = active[i].x;
                m_fingerY[i] = active[i].y;
            }
        }
        else
        {
            lua::LuaTable sweep = m_host->getTable("multitouchSweep");
            // Horizontal distance per second: 120 units in 0.3 s give 400. Time is 0 when the sums
            // have just been restarted, and the speed is then 0.
            m_sweepSpeed = m_sweepTime > 0.0f ? m_sweepDistance / m_sweepTime : 0.0f;
            sweep.setNumber("sweepSpeed", m_sweepSpeed);
            sweep.setBoolean("isSweepping", false);
            setGestureState(count == 0 ? 0 : 4);
        }
        break;
    case 3:
        if (selected)
        {
            setGestureState(4);
        }
        else if (count == 2)
        {
            m_zoomScale = m_gestureStartScale * distance() / m_gestureStartDistance;
        }
        else
        {
            // A lifted or added finger ends the zoom, and the scripts see the value change from
            // the -1 set at its start to 0.
            m_host->getTable("multitouchZoom").setNumber("zoomCoolingTime", 0.0f);
            setGestureState(count == 0 ? 0 : 4);
        }
        break;
    default:
        // Fingers still down after a gesture cannot begin another one; all of them must be lifted
        // first.
        if (count == 0)
            setGestureState(0);
        break;
    }
}

} // orbalune
