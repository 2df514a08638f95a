package android.content;

/**
 * The desktop stand-in for the platform's context type: the base of the
 * application object, which the analytics agent's session calls take.
 */
public abstract class Context {
    protected Context() {
    }
}
