#ifndef FRAMEWORK_TOUCHEVENT_H
#define FRAMEWORK_TOUCHEVENT_H

namespace framework
{

/**
 * One touch as the Java side reports it: the pointer id and the screen
 * position in pixels, truncated toward zero.
 */
class TouchEvent
{
public:
    int id;
    int x;
    int y;

    TouchEvent() :
        id(0),
        x(0),
        y(0)
    {
    }

    TouchEvent(int pointerId, int px, int py) :
        id(pointerId),
        x(px),
        y(py)
    {
    }

    bool operator==(const TouchEvent& other) const
    {
        return id == other.id && x == other.x && y == other.y;
    }

    bool operator!=(const TouchEvent& other) const
    {
        return !(*this == other);
    }
};

} // framework

#endif // FRAMEWORK_TOUCHEVENT_H
