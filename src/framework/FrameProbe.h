#ifndef FRAMEWORK_FRAMEPROBE_H
#define FRAMEWORK_FRAMEPROBE_H

namespace framework
{

/**
 * Marks of the frame's stages for a timing build of the library: the whole
 * native frame, the physics steps and the world's drawing. The shipped
 * library installs no hooks, so each mark is one test of a null pointer.
 */
class FrameProbe
{
public:
    enum Stage
    {
        FRAME,
        PHYSICS,
        DRAW
    };

    struct Hooks
    {
        /** A stage begins or ends. */
        void (*mark)(int stage, bool begin);
        /** After a frame's physics steps: dynamic bodies awake, contacts touching. */
        void (*world)(int awake, int contacts);
    };

    /** Installs the hooks; null removes them. */
    static void install(const Hooks* hooks);
    /** Whether hooks are installed (so that counting for them is worth it). */
    static bool active();
    static void mark(int stage, bool begin);
    static void world(int awake, int contacts);

    /** Marks a stage's begin here and its end when leaving the scope. */
    class Scope
    {
    public:
        explicit Scope(int stage) : m_stage(stage)
        {
            mark(m_stage, true);
        }
        ~Scope()
        {
            mark(m_stage, false);
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        int m_stage;
    };

    FrameProbe() = delete;
};

} // framework

#endif // FRAMEWORK_FRAMEPROBE_H
