// The script host: construction, destruction, the start-up assets, the
// frame's script call, pause and resume, and the host's own script
// functions ("requestExit", "print", "initLocales", "printGlobals").
#include "orbalune/GameLua.h"

#include <cstdio>
#include <exception>

#include "framework/App.h"
#include "gr/Context.h"
#include "io/Secrets.h"
#include "lang/Debug.h"
#include "lang/Throwable.h"
#include "lua/LuaException.h"
#include "lua/LuaStackRestore.h"
#include "lua/LuaState.h"
#include "orbalune/GameApp.h"
#include "orbalune/MaskedImage.h"
#include "orbalune/Particles.h"
#include "orbalune/ResourcePort.h"
#include "pf/DeviceID.h"

namespace orbalune
{

namespace
{

// Clips at once per mixer track, tracks 0 to 4.
const int CLIP_COUNT_LIMITS[] = {16, 4, 6, 3, 3};

// The game's particle limits: soft count and fraction, hard count.
const int PARTICLE_SOFT_LIMIT = 40;
const float PARTICLE_SOFT_FRACTION = 0.5f;
const int PARTICLE_HARD_LIMIT = 125;

/** Prints a failure that is dealt with where it happened; never throws. */
void reportCaught(const char* what, const std::exception_ptr& error)
{
    std::printf("%s", what);
    // Rethrowing gives the stored exception its type back. The handlers are tried from the top, so
    // a lang::Throwable shows its own dialog, a standard exception prints its what() text, and the
    // last handler takes whatever else was thrown. The pointer must not be null, since rethrowing
    // a null one is undefined.
    try
    {
        std::rethrow_exception(error);
    }
    catch (const lang::Throwable& e)
    {
        e.showExceptionDialog();
    }
    catch (const std::exception& e)
    {
        std::printf("EXCEPTION: %s\n", e.what());
    }
    catch (...)
    {
        std::printf("EXCEPTION: (unknown)\n");
    }
    // stdout may be buffered, and at shutdown the process could end before the text gets out.
    std::fflush(stdout);
}

} // namespace

// The native functions and the shared tables are registered first, then the physics world is made,
// and only then are the saved tables read and the particles and services created. The device must
// not be null, as its size is read here.
GameLua::GameLua(framework::App* app, ResourcePort* resources, lua::LuaState* state, gr::Context* device) :
    lua::LuaObject(state),
    m_checkUpdate(false),
    m_updateAvailable(false),
    m_updateAvailableValue(false),
    m_device(device),
    m_app(app),
    m_resources(resources),
    m_particles(nullptr),
    m_keyPressed(state),
    m_keyReleased(state),
    m_keyHold(state),
    m_cursor(state),
    m_multitouchSweep(state),
    m_multitouchZoom(state),
    m_bgColor(0xFFFFFFFFu),
    m_historyIndex(0),
    m_themeColor(0.0f, 0.0f, 0.0f),
    m_groundColor(0.0f, 0.0f, 0.0f),
    m_rollingSoundIds{-1, -1, -1, -1},
    m_world(nullptr),
    m_objectsTable(state),
    m_clippedText(state),
    m_physicsSimulationScale(1.0f),
    m_physicsEnabled(false),
    m_levelLoading(false),
    m_editing(false),
    m_gameLogicLoaded(false),
    m_topLeftX(0.0f),
    m_topLeftY(0.0f),
    m_accumulator(0.0f),
    m_worldScale(1.0f),
    m_minWorldScale(0.0f),
    m_trajectoryBase(0),
    m_maskedImage(new MaskedImage(device)),
    m_levelLeft(0),
    m_levelRight(0),
    m_admob(nullptr),
    m_webView(state)
{
    contentKey = io::Secrets::contentKey();
    saveKey = io::Secrets::saveKey();

    registerScriptFunctions();

    setString("uniqueDeviceId", pf::DeviceID().getDeviceIDHash());
    setNumber("screenWidth", static_cast<float>(device->width()));
    setNumber("screenHeight", static_cast<float>(device->height()));

    // The scripts get the host's own member tables under these names, so what the host later
    // writes through the members is what they read.
    setTable("keyPressed", m_keyPressed);
    setTable("keyReleased", m_keyReleased);
    setTable("keyHold", m_keyHold);
    setTable("cursor", m_cursor);
    setTable("multitouchSweep", m_multitouchSweep);
    setTable("multitouchZoom", m_multitouchZoom);
    setTable("clippedText", m_clippedText);
    setTable("objects", m_objectsTable);
    m_multitouchZoom.setNumber("zoomCoolingTime", -1.0f);

    m_world = new b2World(b2Vec2(0.0f, 20.0f));
    m_world->SetAllowSleeping(true);
    m_world->SetContactListener(this);
    m_world->SetContactFilter(this);

    // From here on a failure would leak the world, which is held by a raw pointer, so it is
    // caught, cleaned up and passed on. Members held by value or by Ptr release themselves when
    // the constructor throws.
    try
    {
        setTable("highscores", loadPersistentFile("highscores.lua"));
        setTable("settings", loadPersistentFile("settings.lua"));
        setTable("levelStarTable", loadPersistentFile("levelStarLimits.lua"));

        m_particles = new Particles(state, this, resources, PARTICLE_SOFT_LIMIT, PARTICLE_SOFT_FRACTION,
                                    PARTICLE_HARD_LIMIT);

        m_videoPlayer = new pf::VideoPlayer();
        m_localNotifications = new pf::LocalNotifications();
        m_localNotifications->addListener(this);
    }
    catch (...)
    {
        // The destructor does not run for a host that was never made.
        if (m_localNotifications)
            m_localNotifications->removeListener(this);
        // Still null when a saved table failed to load, and deleting null does nothing.
        delete m_particles;
        delete m_world;
        throw;
    }
}

GameLua::~GameLua()
{
    // Has to come first: the script function and the save still need the host's tables, and the
    // script may call native functions that reach the objects and the world.
    saveOnShutdown();

    // The fixtures carry these records' addresses as user data, so from here until the world is
    // deleted nothing may step it or set off a contact callback.
    for (ObjectTable::Iterator it = m_objects.begin(); it; ++it)
        delete it.value();
    m_objects.clear();
    // The world deletes its bodies, fixtures and joints with it.
    delete m_world;
    m_world = nullptr;
    delete m_particles;
    m_particles = nullptr;

    // Joins the update-check worker.
    m_updateCheckWorker = nullptr;
    if (m_localNotifications)
        m_localNotifications->removeListener(this);
}

void GameLua::saveOnShutdown()
{
    // Two separate try blocks, so a failing script cannot skip the save, and no exception leaves
    // the destructor, which would terminate the program. The script runs first so that any change
    // it makes to "settings" still reaches the file.
    try
    {
        callScript("calculatePlaytime");
    }
    catch (...)
    {
        reportCaught("calculatePlaytime failed at shutdown; saving the settings anyway\n",
                     std::current_exception());
    }
    try
    {
        saveLuaFile("settings.lua", "settings", true);
    }
    catch (...)
    {
        reportCaught("Saving settings.lua at shutdown failed; the previous file stays\n",
                     std::current_exception());
    }
}

void GameLua::callScript(const char* name)
{
    call(name);
}

void GameLua::createAssets()
{
    callScript("createStartUpAssets");
    // Asked only after the script call, because that script is what creates the audio output.
    if (!m_resources->hasAudioOutput())
        return;
    // The table's length sets the range: its five entries give tracks 0 to 4, so track 1 gets a
    // limit of 4 clips, and another entry would add track 5.
    for (int track = 0; track < static_cast<int>(sizeof(CLIP_COUNT_LIMITS) / sizeof(CLIP_COUNT_LIMITS[0])); ++track)
        m_resources->setClipCountLimit(track, CLIP_COUNT_LIMITS[track]);
}

void GameLua::activate(bool active)
{
    // Before the game logic has loaded, the two script functions may not exist yet, and callScript
    // throws for a missing one.
    if (!m_gameLogicLoaded)
        return;
    callScript(active ? "gameResumed" : "gamePaused");
}

void GameLua::prepareAdMob(Admob* admob)
{
    // The constructor leaves this pointer null, so code that runs before this call has no bridge
    // to use.
    m_admob = admob;
}

void GameLua::requestExit()
{
    m_app->quit(0);
}

void GameLua::print(const lang::String& text)
{
    // The text goes in as an argument, not as the format, so a percent sign in a script's string
    // is printed as it stands. Output ends at the first zero byte.
    lang::Debug::printf("%s", text.c_str());
}

void GameLua::initLocales()
{
    // The cast is unchecked: the App given to the constructor must really be a GameApp.
    static_cast<GameApp*>(m_app)->initLocales();
}

void GameLua::printGlobals()
{
    lua::LuaState* state = getLuaState();
    lua::LuaStackRestore restore(state);
    // Three slots are needed at once: the table, the current key and its value.
    lua::LuaState::checkStack(state->getState(), 3);
    pushTable();
    // An absolute index, because the table's distance from the top changes as keys and values are
    // pushed.
    int table = state->top();
    // A nil key makes next begin with the first entry.
    state->pushNil();
    while (state->next(table))
    {
        if (!state->isFunction(-1))
        {
            // The type is tested before any conversion, because Lua's string conversion turns a
            // number key into a string in place, and that would confuse the following next call.
            // Keys of other types print nothing.
            if (state->type(-2) == lua::LuaState::TYPE_STRING)
                lang::Debug::printf("Name: %s\n", state->toString(-2));
            else if (state->type(-2) == lua::LuaState::TYPE_NUMBER)
                lang::Debug::printf("Number: %f\n", static_cast<double>(state->toNumber(-2)));
        }
        // Removes the value but leaves the key, which next takes to find the following entry.
        state->pop(1);
    }
}

void GameLua::paymentFinished(const lang::String&, pf::CommerceListener::PaymentStatus, pf::Commerce::CommerceError)
{
}

void GameLua::initFinished(pf::CommerceListener::PaymentProviderStatus)
{
}

} // orbalune
