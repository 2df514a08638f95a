#ifndef ORBALUNE_GAMELUA_H
#define ORBALUNE_GAMELUA_H

#include <exception>

#include "box2d/box2d.h"
#include "io/ByteArrayInputStream.h"
#include "lang/Array.h"
#include "lang/Hash.h"
#include "lang/Hashtable.h"
#include "lang/Mutex.h"
#include "lang/Ptr.h"
#include "lang/String.h"
#include "lang/Thread.h"
#include "orbalune/ResourcePort.h"
#include "lua/LuaObject.h"
#include "lua/LuaTable.h"
#include "math/float2.h"
#include "math/float3.h"
#include "orbalune/LevelLoadData.h"
#include "pf/Commerce.h"
#include "pf/CommerceListener.h"
#include "pf/LocalNotifications.h"
#include "pf/LocalNotificationsListener.h"
#include "pf/VideoPlayer.h"
#include "pf/VideoPlayerObserver.h"
#include "pf/WebViewLuaInterface.h"

namespace framework
{
class App;
}

namespace game
{
class Sprite;
}

namespace gr
{
class Context;
class Image;
}

namespace io
{
class InputStream;
class ZipEntryInputStream;
}

namespace orbalune
{

class Admob;
class MaskedImage;
class Particles;

/**
 * The script host: the one native object the game scripts live in. Its
 * script table is the game logic's global environment: the native
 * functions registered there, the tables the host fills ("keyPressed",
 * "settings", "objects", ...), the scripts' own values, "_G" (the real
 * globals) and "this". No metatable is set on it.
 *
 * The host owns the physics world (gravity (0, 20), sleeping allowed, the
 * host as contact listener and filter), the game objects and joints, the
 * theme layers, the trajectories, the particle effects, the masked image,
 * the web view module, the platform services, the pending level and the
 * two cipher keys (read from the build's settings at construction).
 *
 * Native functions bound for the scripts are typed (arguments converted
 * strictly by their declared types: a wrong type is a script error) or raw
 * (they read their own arguments); scripts call both as plain functions.
 * The script-facing side of the raw ones lives in GameLuaScript.cpp, apart
 * from the logic they call.
 *
 * Renderer thread only; the level download worker touches only the
 * pending-level record, under its mutex.
 */
class GameLua :
    public lua::LuaObject,
    public b2ContactListener,
    public b2ContactFilter,
    public pf::VideoPlayerObserver,
    public pf::CommerceListener,
    public pf::LocalNotificationsListener
{
public:
    /** The level waiting to be built, shared with the download workers (LevelLoadData.h). */
    typedef orbalune::LevelLoadData LevelLoadData;

    /** A body's pose after one recorded physics step (physics units, radians). */
    struct PoseSnapshot
    {
        float x = 0.0f;
        float y = 0.0f;
        float angle = 0.0f;
    };

    /**
     * One game object, kept under its unique name; its body's one fixture
     * carries the record's address as user data.
     */
    struct RenderObjectData
    {
        PoseSnapshot history[2];
        int material = 0;                   // 0 none, 1 wood, 2 rock, 3 light, 7 snow
        lua::LuaTable table;                // "objects"."world"[name]
        math::float2 pendingVelocity;
        lang::String name;
        lang::String spriteName;
        b2Body* body = nullptr;
        game::Sprite* sprite = nullptr;
        gr::Image* texture = nullptr;
        float radius = -1.0f;               // circles only; -1 for boxes and polygons
        math::float2 drawPosition;
        float userValues[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        float drawAngle = 0.0f;
        float zOrder = 0.0f;
        bool hasPendingVelocity = false;
        bool wasAwake = false;
        bool collidable = true;
        bool projectile = false;
        bool rolls = false;
        bool drawOnTop = false;
        bool ghost = false;
        bool destroyTimerActive = false;
        float destroyTimer = 0.0f;
    };

    /**
     * One joint between two objects. Distance joints keep their spring as
     * frequency (Hz) and damping ratio; the frame step turns them into the
     * physics library's stiffness and damping before every step.
     */
    struct jointData
    {
        lang::String name;
        lang::String end1;
        lang::String end2;
        b2Joint* joint = nullptr;           // none for destroy links (kind 5)
        int coordType = 0;
        float frequency = 0.0f;
        float dampingRatio = 0.0f;
    };

    /** A single decorative sprite placed on a theme layer (position in physics units). */
    struct ThemeSpriteData
    {
        game::Sprite* sprite = nullptr;
        float x = 0.0f;
        float y = 0.0f;
        float scaleX = 1.0f;
        float scaleY = 1.0f;
        float angle = 0.0f;
        float speed = 0.0f;                 // horizontal drift, physics units per second
        lang::String name;
    };

    /** One theme layer: a sprite repeated side by side, behind or in front of the world. */
    struct ThemeLayerData
    {
        lang::String name;
        lang::String spriteName;
        float spriteHeight = 0.0f;          // foreground layers only
        float spriteWidth = 0.0f;
        float pivotX = 0.0f;
        float pivotY = 0.0f;                // foreground layers only
        float parallax = 1.0f;
        float scale = 1.0f;
        float scrollOffset = 0.0f;
        bool tiled = true;                  // background layers only
        float xOffset = 4.0f;               // background layers only
        lang::Array<ThemeSpriteData> sprites;
    };

    /** The number of shot trails of each kind: two groups of three. */
    static const int TRAIL_LISTS = 6;

    typedef lang::Hashtable<lang::String, RenderObjectData*, lang::Hash<lang::String> > ObjectTable;

    /** Called once, by the application's constructor, after the interpreter and the resources. */
    GameLua(framework::App* app, ResourcePort* resources, lua::LuaState* state, gr::Context* device);

    /**
     * Calls the script function "calculatePlaytime", saves "settings" to
     * "settings.lua" (encrypted) and releases everything the host owns.
     * Never throws: a missing or failing "calculatePlaytime" and a failing
     * save are printed, and the settings are saved anyway.
     */
    ~GameLua() override;

    // Reference counting of lang::Object (LuaTable's own release is its table reference).
    using lang::Object::addReference;
    using lang::Object::release;

    GameLua(const GameLua&) = delete;
    GameLua& operator=(const GameLua&) = delete;

    /**
     * Calls the script function "createStartUpAssets", then limits the
     * clips per mixer track of the audio output the scripts made: 16, 4, 6,
     * 3 and 3 on tracks 0 to 4 (skipped when there is no output).
     */
    void createAssets();

    /** One frame of the host (the scripts' "update" with the frame time twice). */
    void update(float dt);

    /** "gameResumed" or "gamePaused" once the game logic is loaded; otherwise nothing. */
    void activate(bool active);

    /** The background colour the application clears to (0xAARRGGBB). */
    unsigned getBGColor() const                 {return m_bgColor;}

    /** Stores the ad bridge (not owned). */
    void prepareAdMob(Admob* admob);

    // Script files and saved tables.
    /** Compiles and runs the game logic (full file name); then "updateValues". */
    void compile(const lang::String& name);
    /** A shipped script into a new table stored under tableName, or into the host's table. */
    void loadLuaFile(const lang::String& fileName, const lang::String& tableName);
    /** A shipped script run into a new script object stored as target[key]. */
    void loadFileToObject(const lang::String& fileName, lua::LuaTable& target, const lang::String& key);
    /** A saved table from the application data folder; empty when missing or unreadable. */
    lua::LuaTable loadPersistentFile(const lang::String& fileName);

    /** True once the game logic compiled and "updateValues" ran. */
    bool isGameLogicLoaded() const              {return m_gameLogicLoaded;}

    // Reports of the ad bridge.
    void requestAdCallback(bool success);
    void hidingFinished();
    void fullScreenAdDisappeared(bool wasAd);
    void setVideoReady(bool ready);
    void startAdTimer();

    // Listener operations of the bases.
    void paymentFinished(const lang::String& product, pf::CommerceListener::PaymentStatus status,
                         pf::Commerce::CommerceError error) override;
    void initFinished(pf::CommerceListener::PaymentProviderStatus status) override;
    void notificationReceived(const lang::String& text) override;
    void videoPlayEnded() override;
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;
    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;

    b2World* world() const                      {return m_world;}
    lua::LuaTable& keyPressed()                 {return m_keyPressed;}
    lua::LuaTable& keyReleased()                {return m_keyReleased;}
    lua::LuaTable& keyHold()                    {return m_keyHold;}
    lua::LuaTable& cursor()                     {return m_cursor;}
    const lang::Array<unsigned char>& getContentKey() const {return contentKey;}

    // The native functions of the scripts, by concern.
    // The host itself
    void requestExit();
    void print(const lang::String&);
    void initLocales();
    void printGlobals();

    // Physics objects and camera (GameLuaObjects.cpp, GameLuaPhysicsScript.cpp)
    void enableSmoothZooming(bool);
    void createBoxLua(const lang::String&, const lang::String&, float, float, float, float, float, float, float, bool, bool, float);
    void createCircleLua(const lang::String&, const lang::String&, float, float, float, float, float, float, bool, float);
    void createPolygonLua(const lang::String&, const lang::String&, float, float, float, float, float, float, float, bool, bool, float);
    void clearVertices();
    void addVertex(float, float);
    void applyImpulse(const lang::String&, float, float, float, float);
    void applyForce(const lang::String&, float, float, float, float);
    void setPosition(const lang::String&, float, float);
    void setRotation(const lang::String&, float);
    void setVelocity(const lang::String&, float, float);
    void setAngularVelocity(const lang::String&, float);
    void setPhysicsSimulationScale(float);
    void setPhysicsEnabled(bool);
    bool isPhysicsEnabled();
    void setTopLeft(float, float);
    void setMaxWorldScale(float);
    void removeObject(const lang::String&);
    void setEditing(bool);
    void setWorldScale(float);
    void setSprite(const lang::String&, const lang::String&);
    void setMaterial(const lang::String&, const lang::String&);
    void setTexture(const lang::String&, const lang::String&);
    void setSleeping(const lang::String&, bool);
    void setObjectParameter(const lang::String&, float, float);
    void setLevelLimits(float, float, float, float);
    void setWorldGravity(float, float);
    float getAngle(const lang::String&);
    int getWorldPoint(lua::LuaState* state);
    int getLocalPoint(lua::LuaState* state);
    void setMaxTranslation(float);

    // Joints (GameLuaJoints.cpp, GameLuaPhysicsScript.cpp)
    int createJointLua(lua::LuaState* state);
    int setJointParameters(lua::LuaState* state);
    void checkJointLimits(const lang::String&);
    void destroyJointLua(const lang::String&);

    // Script files and saved tables (GameLuaFiles.cpp)
    int loadLuaFileToObject(lua::LuaState* state);
    void saveLuaFile(const lang::String&, const lang::String&, bool);
    void createDirectory(const lang::String&);
    bool checkDirectory(const lang::String&);
    bool checkForLuaFile(const lang::String&);

    // Level loading (GameLuaLevels.cpp)
    /** Clears the world and publishes the pending level as "loadedObjects"; false (and an empty table) when refused. */
    bool loadLevel(const lang::String&);
    void loadLevelFile(const lang::String&, const lang::String&);
    int getLoadStatus(lua::LuaState* state);

    // Level text and editor files (GameLuaLevels.cpp)
    void loadLevelEditor(const lang::String&);
    void saveLevel(const lang::String&);

    // Drawing of the game world (GameLuaDrawing.cpp, GameLuaScript.cpp)
    void setBGColor(float, float, float);
    void drawRect(float, float, float, float, float, float, float, float, bool);
    void drawRectLines(float, float, float, float, float, float, float, float, float);
    void drawTexturedRect(const lang::String&, float, float, float, float, bool);
    int setRenderState(lua::LuaState* state);
    void drawGame();
    void drawLine2D(float, float, float, float, float, float, float, float, float);
    void clipText(const lang::String&, const lang::String&, float);
    void startNewTrajectory();
    void addToTrajectory(float, float, float);
    void addPuffToTrajectory(float, float, float);
    void drawParticles();
    void clearParticles();
    /** "MAC_BTN_RESIZER" at the screen's bottom-right corner while the window is not full screen. */
    void drawWindowResizer();
    /** The first count of (tx, ty, sx, sy, angle, px, py) into the 2D render state (pairs only). */
    void setRenderState2D(int count, const float* values);
    /** Empties all twelve trail lists (the group base stays). */
    void clearTrajectories();
    /** The trail dots (puffs false) or puffs of list 0..5. */
    const lang::Array<math::float2>& trajectory(int list, bool puffs) const
    {
        return puffs ? m_puffs[list] : m_trails[list];
    }
    int trajectoryBase() const                  {return m_trajectoryBase;}
    MaskedImage* maskedImage() const            {return m_maskedImage;}
    Particles* particles() const                {return m_particles;}
    const lang::Array<ThemeLayerData>& backgroundLayers() const {return m_backgroundLayers;}
    const lang::Array<ThemeLayerData>& foregroundLayers() const {return m_foregroundLayers;}

    // Themes (GameLuaThemes.cpp)
    void drawForegroundNative();
    void createThemeSprite(const lang::String&, const lang::String&, float, float, float, float, float, float, float);
    void removeThemeSprite(const lang::String&, float);
    void modifyThemeSprite(const lang::String&, float, float, float, float, float, float);
    void updateThemeSprite(float);
    void drawBackground();
    void drawLayer(float);
    void setTheme(const lang::String&);

    // Service bridges (GameLuaBridges.cpp)
    void captureMouse(bool);
    bool isMouseCaptured();
    void setFullScreenMode(bool);
    void setResolution(float, float);
    bool isInFullScreenMode();
    void setIsMultitouchMouseWheelSimulationEnabled(bool);
    bool doesMouseClickSetsTouchCount();
    lang::String getDeviceID();
    void requestLatestVersionNumber();
    void checkForUpdates();
    void callVersionUpdater();
    void goToTaskSwitcherLua();
    void setGameOn(bool);
    void postHighscore(const lang::String&, float, bool);
    void unlockAchievement(const lang::String&, const lang::String&);
    void showAlertBox(const lang::String&, const lang::String&);
    void initGameCenter();
    void getLeaderboardScoresForPlayers();
    void getLeaderboardScoresForRange(const lang::String&, float, float);
    void showLeaderboards();
    void showAchievements();
    void showAdvertisement();
    void hideAdvertisement();
    void showVideoAdvertisement();
    void requestVideoAd(const lang::String&);
    void requestAndShowVideo(const lang::String&);
    void requestAd(const lang::String&);
    void enableiAds();
    void disableiAds();
    void requestInterstitial();
    void showInterstitial();
    bool addNotificationAfter(const lang::String&, float, const lang::String&);
    bool removeNotification(const lang::String&);
    void removeAllNotifications();
    void setNotificationCallback(const lang::String&);
    void logFlurryEvent(const lang::String&);
    void logFlurryEventWithParam(const lang::String&, const lang::String&, const lang::String&);
    void logFlurryEventWithParams(const lang::String&, const lang::String&);
    void playVideo(const lang::String&);

    // Services this platform does not have: hooks with no effect (GameLuaBridges.cpp).
    void prepareGameCenter();
    void removeGameCenter();
    void removeSupport();
    void getFriends();
    void setFriends();
    void getLeaderboardCategories();
    void setLeaderboardCategories();
    void getLeaderboardScoresForFriends();
    void setLeaderboardScores();
    void getAchievements();
    void setAchievements();
    void setAchievementMetaData();
    void getLeaderboardScoreForLocalPlayer();
    void showAchievementPopUp();
    void highScoresPosted();
    void stopMainMenuAnimation();
    void hideLoadingInitGameCenter();
    void prepareiAd();
    void setInterstitialReady();
    void interstitialDismissed();
    void setItemDescription();
    void initItemPurchase();
    void restoreItems();
    void buyItem();
    int getAvailableItemCount();
    bool isIapAllowed();
    lua::LuaTable getItemAt(float);
    /** The two update-check worker bodies (empty: no request is sent). */
    void latestVersionProc(lang::String address);
    void updateCheckProc();
    /** The address of the last "requestLatestVersionNumber" (never printed). */
    const lang::String& updateCheckAddress() const {return m_updateCheckAddress;}
    /** How many update-check worker bodies have run to their end (process-wide). */
    static int updateCheckWorkersFinished();

    // Physics: the native operations other parts of the game use
    // (GameLuaObjects.cpp, GameLuaJoints.cpp, GameLuaContacts.cpp).
    /** Creates the body and fixture of a box (half-extents w/2, h/2); density 0 is static. */
    b2Body* createBox(RenderObjectData* record, const lang::String& name, float x, float y, float width,
                      float height, float density, float friction, float restitution);
    b2Body* createCircle(RenderObjectData* record, const lang::String& name, float x, float y, float radius,
                         float density, float friction, float restitution);
    /** The vertex list's polygon (width and height unused). */
    b2Body* createPolygon(RenderObjectData* record, const lang::String& name, float x, float y, float width,
                          float height, float density, float friction, float restitution);
    /** The body of the named object, or null. */
    b2Body* getBody(const lang::String& name) const;
    /** The name of the object whose record holds the body, or "". */
    lang::String getBodyName(const b2Body* body) const;
    /** The record of the named object, or null. */
    RenderObjectData* getObject(const lang::String& name) const;
    const ObjectTable& objects() const          {return m_objects;}
    const lang::Array<jointData>& joints() const {return m_joints;}
    const lang::Array<jointData>& timedJoints() const {return m_timedJoints;}
    /**
     * Destroys every body (with its joints), releases every record and
     * empties the registry and both joint lists, as a level load begins;
     * script tables are left to the scripts. A script error while the
     * world steps.
     */
    void clearPhysicsObjects();
    /** Set while a level rebuilds the world: contacts then do nothing. */
    void setLevelLoading(bool loading)          {m_levelLoading = loading;}
    bool isLevelLoading() const                 {return m_levelLoading;}
    float getTopLeftX() const                   {return m_topLeftX;}
    float getTopLeftY() const                   {return m_topLeftY;}
    float getWorldScale() const                 {return m_worldScale;}
    float getMinWorldScale() const              {return m_minWorldScale;}
    float getPhysicsSimulationScale() const     {return m_physicsSimulationScale;}
    bool isEditing() const                      {return m_editing;}
    int getLevelLeft() const                    {return m_levelLeft;}
    int getLevelRight() const                   {return m_levelRight;}

private:
    /** Registers the native functions of the scripts (GameLuaRegistry.cpp). */
    void registerScriptFunctions();

    /** A shipped content file: decrypted with the content key, entry 0 of its archive. */
    lang::Ptr<io::ZipEntryInputStream> openContentEntry(const lang::String& fullName, lang::String* streamName);

    /** The table's text, encrypted or plain, into the named file (atomically). */
    void writeTable(const lang::String& fileName, const lua::LuaTable& table, bool encrypted);

    /** "calculatePlaytime" and the settings save of the destructor, each caught and printed. */
    void saveOnShutdown();

    /** Calls the script function under name in the host's table; a missing one is a LuaException. */
    void callScript(const char* name);

    // Physics internals (GameLuaObjects.cpp, GameLuaJoints.cpp, GameLuaContacts.cpp, GameLuaFrame.cpp).
    /** A script error naming the call when the world is inside its step. */
    void requireUnlocked(const char* function) const;
    /** Rethrows (once) an exception a contact callback kept during a world call. */
    void rethrowContactError();
    /** Destroys the object's body and record and drops its joints (no script table touched but the joints'). */
    void destroyObject(const lang::String& name);
    /** Removes the joint records of kinds 1 to 4 that name the object, with their tables. */
    void dropJointsOf(const lang::String& name);
    struct ObjectRequest;
    /** A create call: every input checked, then body, fixture, record and script table. */
    void createObject(const ObjectRequest& request);
    /** Registers a made record: "objects"."world"[name] and the registry entry. */
    void finishObject(RenderObjectData* record, lua::LuaTable& objectTable, lua::LuaTable& world);
    /** "createJoint": the description checked whole, then the joint, its record and its table. */
    void createJoint(const lua::LuaTable& description, const float* worldPoints);
    /** True when the description also takes four world points (distance joint, coordType 1). */
    static bool jointTakesWorldPoints(const lua::LuaTable& description);
    /** "setJointParameters": the changes checked whole, then applied. */
    void changeJoint(const lua::LuaTable& changes);
    /** Every distance joint's stiffness and damping from its frequency and damping ratio. */
    void updateDistanceSprings();
    /** The fixed steps, interpolation, publication and rolling sounds of one frame. */
    void stepPhysics(float dt, float volumes[4]);
    /** Hands the awake dynamic bodies and the touching contacts to the frame probe. */
    void reportWorldToProbe();
    void publishObjects(float volumes[4]);
    void publishJoints();
    void playRollingSounds(const float volumes[4]);

    // Drawing internals (GameLuaDrawing.cpp, GameLuaThemes.cpp).
    /** Rotation by the object's angle and the sprite's pivot into the 2D state, then the sprite at 20 x its position. */
    void drawObject(const RenderObjectData& object, bool masked);
    /** The trail list base + n - 1, or a script error naming the function. */
    lang::Array<math::float2>& trailList(lang::Array<math::float2>* lists, float n, const char* function);
    /** The layer z addresses (background first), or a script error naming the function. */
    ThemeLayerData& themeLayer(float z, const char* function);
    /** The ground colour from the first foreground layer's lower edge to below the screen. */
    void drawGround();
    /** One foreground layer repeated across the screen (without its theme sprites). */
    void drawForegroundLayer(ThemeLayerData& layer);
    /** A layer's theme sprites, the camera's x scaled by parallax. */
    void drawThemeSprites(const ThemeLayerData& layer, float parallax);

public:
    /** The pending level, shared with the download workers. */
    const std::shared_ptr<LevelLoadState>& levelState() const {return m_level.shared();}

private:
    LevelLoadHolder m_level;
    bool m_checkUpdate;
    bool m_updateAvailable;
    bool m_updateAvailableValue;
    lang::String m_spareText1;
    lang::String m_spareText2;
    gr::Context* m_device;
    framework::App* m_app;
    // Held, so that "res" stays usable by the scripts the destructor runs
    // ("calculatePlaytime") even after the application let go of it.
    lang::Ptr<ResourcePort> m_resources;
    io::ByteArrayInputStream m_spareStream;
    Particles* m_particles;
    lua::LuaTable m_keyPressed;
    lua::LuaTable m_keyReleased;
    lua::LuaTable m_keyHold;
    lua::LuaTable m_cursor;
    lua::LuaTable m_multitouchSweep;
    lua::LuaTable m_multitouchZoom;
    unsigned m_bgColor;
    int m_historyIndex;
    math::float3 m_themeColor;
    math::float3 m_groundColor;
    lang::Array<ThemeLayerData> m_backgroundLayers;
    lang::Array<ThemeLayerData> m_foregroundLayers;
    lang::Array<math::float2> m_vertices;
    int m_rollingSoundIds[4];
    b2World* m_world;
    ObjectTable m_objects;
    lang::Array<jointData> m_joints;
    lang::Array<jointData> m_timedJoints;
    lua::LuaTable m_objectsTable;
    lua::LuaTable m_clippedText;
    float m_physicsSimulationScale;
    bool m_physicsEnabled;
    bool m_levelLoading;
    bool m_editing;
    bool m_gameLogicLoaded;
    float m_topLeftX;
    float m_topLeftY;
    float m_accumulator;
    float m_worldScale;
    float m_minWorldScale;
    lang::Array<math::float2> m_trails[TRAIL_LISTS];
    lang::Array<math::float2> m_puffs[TRAIL_LISTS];
    int m_trajectoryBase;
    lang::Ptr<MaskedImage> m_maskedImage;
    int m_levelLeft;
    int m_levelRight;
    lang::Array<unsigned char> saveKey;
    lang::Array<unsigned char> contentKey;
    Admob* m_admob;
    lang::Ptr<lang::Object> m_serviceSlot;
    lang::String m_serviceText;
    lang::Ptr<pf::LocalNotifications> m_localNotifications;
    lang::String m_notificationCallback;
    lang::Ptr<pf::VideoPlayer> m_videoPlayer;
    lua::WebViewLuaInterface m_webView;
    lang::Ptr<lang::Thread> m_updateCheckWorker;
    lang::String m_updateCheckAddress;
    // The first exception a contact callback raised inside a world call.
    std::exception_ptr m_contactError;
};

} // orbalune

#endif // ORBALUNE_GAMELUA_H
