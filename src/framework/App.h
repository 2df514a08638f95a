#ifndef FRAMEWORK_APP_H
#define FRAMEWORK_APP_H

namespace framework
{

/**
 * The application object. It registers itself in slot 3 of
 * lang::GlobalStorage::sm_instance while it exists; the frame deletes it at
 * shutdown through deleteApp().
 */
class App
{
public:
    /** Stores this object in the application slot. */
    App();

    /** Stores null in the application slot. */
    virtual ~App();

    /** The application object, or null. */
    static App* get();

    /** True while an application object is registered. */
    static bool initialized();

    /** Deletes the application object when there is one and stores null. */
    static void deleteApp();

    App(const App&) = delete;
    App& operator=(const App&) = delete;
};

} // framework

#endif // FRAMEWORK_APP_H
