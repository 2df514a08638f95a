#ifndef FRAMEWORK_APP_H
#define FRAMEWORK_APP_H

#include "framework/TouchEvent.h"
#include "io/PathName.h"
#include "lang/Array.h"
#include "lang/String.h"

namespace gr
{
class Context;
}

namespace framework
{

class OSInterface;

/**
 * Base of the application object that the Java entry points drive: the
 * platform interface, the data path, the key-down table, the quit request
 * and the active touches, and the events the entry layer delivers.
 *
 * One application at a time: the constructor registers the object in slot
 * 3 of lang::GlobalStorage::sm_instance and the destructor clears the slot.
 * Not reference-counted; deleteApp() deletes it at shutdown. Renderer thread
 * only.
 */
class App
{
public:
    /** The keys; toString() gives their names (also the scripts' key table keys). */
    enum KeyType
    {
        NONE = 0,
        A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
        PAGEDOWN = 27,
        PAGEUP,
        HOME,
        END,
        INSERT,
        DELETE,
        RETURN,
        SHIFT,
        CONTROL,
        TAB,
        SPACE,
        BACKSPACE,
        PAUSE,
        ESCAPE,
        F1 = 41, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
        LEFT = 53,
        RIGHT,
        UP,
        DOWN,
        LBUTTON = 57,
        MBUTTON,
        RBUTTON,
        KEY_0 = 60, KEY_1, KEY_2, KEY_3, KEY_4, KEY_5, KEY_6, KEY_7, KEY_8, KEY_9,
        MULTIPLY = 70,
        ADD,
        SUBTRACT,
        DIVIDE,
        LEFTSOFT,
        RIGHTSOFT,
        MIDDLE,
        ASTERISK,
        HASH,
        CLEAR,
        EDIT,
        SEND,
        VOLUME_UP = 82,
        VOLUME_DOWN,
        KEY_GAMING_A,
        KEY_GAMING_B,
        KEY_BACK = 86,
        KEY_MENU = 87,
        KEY_ALT = 88,
        /** The number of keys. */
        KEY_COUNT = 89
    };

    /**
     * Platform start-up settings, handed to framework::configure. The game
     * sets the first flag; nothing in the system reads the record.
     */
    class Configuration
    {
    public:
        lang::String name;
        int width = 0;
        int height = 0;
        int bitsPerPixel = 16;
        bool fullscreen = true;
        bool audio = true;
        bool depthBuffer = false;
        bool stencilBuffer = false;
        bool antialiasing = false;
        int x = 0;
        int y = 0;
        int orientation = 0;
        int displays = 1;
        bool vsync = false;
        int audioBufferSize = 0;
        lang::String icon;
        int framesPerSecond = 60;
        lang::String dataPath;
        lang::String savePath;
        lang::Array<int> orientations;
        bool debug = false;
    };

    /**
     * Stores the platform interface (not owned), clears the keys, the quit
     * request, the exit code and the touches, registers the object in the
     * application slot and sets the data path from the empty text.
     */
    explicit App(OSInterface* os = nullptr);

    /** Clears the application slot and frees the touch list. */
    virtual ~App();

    /** One frame: the clamped step in seconds, the device, and 3. */
    virtual void update(float dt, gr::Context* device, int flags) = 0;
    virtual void keyDown(KeyType key);
    virtual void keyUp(KeyType key);
    virtual void orientationChanged();
    virtual void resolutionChanged();
    virtual void mouseMove(int x, int y);
    virtual void mouseWheel(int steps);
    /** Appends a copy of the event to the touch list. */
    virtual void touchBegan(const TouchEvent& event);
    /** Overwrites the first touch with the event's pointer id; nothing when none matches. */
    virtual void touchMoved(const TouchEvent& event);
    /** Removes the first touch with the event's pointer id, keeping the order; nothing when none matches. */
    virtual void touchEnded(const TouchEvent& event);
    /** Forgets every key and touch (either direction). */
    virtual void activate(bool active);
    /** Returns true. */
    virtual bool activateAudio(bool active);

    /** The registered application, or null. */
    static App* get();

    /** True while an application is registered. */
    static bool initialized();

    /**
     * Deletes the registered application when there is one, clears the slot,
     * and empties the read and write roots of the application data folder.
     */
    static void deleteApp();

    /** Stores the exit code and sets the quit request, which stays set. */
    void quit(int exitCode);
    bool quitRequested() const                  {return m_quit;}
    int exitCode() const                        {return m_exitCode;}

    /** No range check: keys are 0 to 88. */
    void setKeyDown(KeyType key, bool down)     {m_keyDown[key] = down;}
    bool isKeyDown(KeyType key) const           {return m_keyDown[key];}

    /** The active touches in the order they began. */
    const lang::Array<TouchEvent>& touches() const {return m_touches;}

    /** The key's name from s_keysz. */
    static const char* toString(KeyType key);

    /** Replaces the data path by the path parsed from the text. */
    void setDataPath(const lang::String& path);

    /**
     * The full name of a shipped file: the platform's default data path
     * joined with the data path, joined with the parsed name.
     */
    lang::String path(const lang::String& name) const;

    OSInterface* getOSInterface() const         {return m_os;}

    App(const App&) = delete;
    App& operator=(const App&) = delete;

private:
    OSInterface* m_os;
    io::PathName m_dataPath;
    bool m_keyDown[KEY_COUNT];
    bool m_quit;
    int m_exitCode;
    lang::Array<TouchEvent> m_touches;

    int findTouch(int id) const;
};

/** The key names, indexed by App::KeyType. */
extern const char* const s_keysz[App::KEY_COUNT];

} // framework

#endif // FRAMEWORK_APP_H
