#ifndef GAME_SCRIPTNUMBER_H
#define GAME_SCRIPTNUMBER_H

namespace game
{

/**
 * A script number as a 32-bit integer, truncated toward zero: NaN gives 0
 * and values beyond the int32 range give its nearest end. Every place that
 * turns a script's number into an integer goes through here, so none of
 * them converts an out-of-range float (which C++ leaves undefined).
 */
inline int scriptInteger(double value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0)
        return 2147483647;
    if (value <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int>(value);
}

/** The same for a script's 32-bit float (widened exactly). */
inline int scriptInteger(float value)
{
    return scriptInteger(static_cast<double>(value));
}

} // game

#endif // GAME_SCRIPTNUMBER_H
