/*
 * Keeps the state shared by every application object: keys, active touches, the quit request and
 * the data path. The constructor puts the object in a global slot, which get() and initialized()
 * read and the destructor empties. Touch events edit one list, matched by pointer id through
 * findTouch(), while the key and mouse handlers are empty defaults for subclasses.
 */
#include "framework/App.h"
#include "framework/OSInterface.h"
#include "io/AppDataInputStream.h"
#include "io/AppDataOutputStream.h"
#include "lang/GlobalStorage.h"

namespace framework
{

// The order must follow App::KeyType, since toString() uses the key as the index: KEY_0 is 60 and
// finds "0". A missing name still compiles, but shifts the later ones and leaves a null at the
// end.
const char* const s_keysz[App::KEY_COUNT] = {
    "NONE",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "PAGEDOWN", "PAGEUP", "HOME", "END", "INSERT", "DELETE", "RETURN",
    "SHIFT", "CONTROL", "TAB", "SPACE", "BACKSPACE", "PAUSE", "ESCAPE",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "LEFT", "RIGHT", "UP", "DOWN",
    "LBUTTON", "MBUTTON", "RBUTTON",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "MULTIPLY", "ADD", "SUBTRACT", "DIVIDE",
    "LEFTSOFT", "RIGHTSOFT", "MIDDLE", "ASTERISK", "HASH",
    "CLEAR", "EDIT", "SEND",
    "VOLUME_UP", "VOLUME_DOWN",
    "KEY_GAMING_A", "KEY_GAMING_B",
    "KEY_BACK", "KEY_MENU", "KEY_ALT",
};

App::App(OSInterface* os) :
    m_os(os),
    m_quit(false),
    m_exitCode(0)
{
    for (bool& down : m_keyDown)
        down = false;
    // Runs before the subclass constructor's body, so get() already works there. A second
    // application would replace the first in the slot without deleting it.
    lang::GlobalStorage::sm_instance.m_app = this;
    setDataPath(lang::String());
}

App::~App()
{
    lang::GlobalStorage::sm_instance.m_app = nullptr;
}

void App::keyDown(KeyType)
{
}

void App::keyUp(KeyType)
{
}

void App::orientationChanged()
{
}

void App::resolutionChanged()
{
}

void App::mouseMove(int, int)
{
}

void App::mouseWheel(int)
{
}

int App::findTouch(int id) const
{
    for (int i = 0; i < m_touches.size(); ++i)
    {
        if (m_touches[i].id == id)
            return i;
    }
    return -1;
}

void App::touchBegan(const TouchEvent& event)
{
    // Ids are not checked for duplicates; a repeated id adds a second entry, and moves and ends
    // then act on the older one.
    m_touches.add(event);
}

void App::touchMoved(const TouchEvent& event)
{
    const int index = findTouch(event.id);
    if (index >= 0)
        m_touches[index] = event;
}

void App::touchEnded(const TouchEvent& event)
{
    const int index = findTouch(event.id);
    if (index >= 0)
        m_touches.remove(index);
}

void App::activate(bool)
{
    for (bool& down : m_keyDown)
        down = false;
    // A later move or end of a touch dropped here finds no entry and does nothing.
    m_touches.resize(0);
}

bool App::activateAudio(bool)
{
    return true;
}

App* App::get()
{
    return lang::GlobalStorage::sm_instance.m_app;
}

bool App::initialized()
{
    return lang::GlobalStorage::sm_instance.m_app != nullptr;
}

void App::deleteApp()
{
    // The slot stays set while subclass destructors run, so get() still answers in them. With no
    // application this deletes null, which does nothing.
    delete lang::GlobalStorage::sm_instance.m_app;
    lang::GlobalStorage::sm_instance.m_app = nullptr;
    io::AppDataInputStream::setRootPath(lang::String());
    io::AppDataOutputStream::setRootPath(lang::String());
}

void App::quit(int exitCode)
{
    m_exitCode = exitCode;
    m_quit = true;
}

const char* App::toString(KeyType key)
{
    return s_keysz[key];
}

void App::setDataPath(const lang::String& path)
{
    m_dataPath = io::PathName(path);
}

lang::String App::path(const lang::String& name) const
{
    // Without a platform interface the result is relative to the data path alone.
    const lang::String platformPath = m_os != nullptr ? m_os->getDefaultDataPath() : lang::String();
    const io::PathName dataFolder(platformPath, lang::String(m_dataPath.toString()));
    const io::PathName file(name);
    const io::PathName full(lang::String(dataFolder.toString()), lang::String(file.toString()));
    return lang::String(full.toString());
}

} // framework
