#ifndef ORBALUNE_PHYSICSCHECKS_H
#define ORBALUNE_PHYSICSCHECKS_H

#include <initializer_list>

namespace orbalune
{

/** The checks the physics functions make of their script arguments. */
namespace physics
{

/** Raises the script error "<function>: <problem>" (lua::LuaException). */
[[noreturn]] void scriptError(const char* function, const char* problem);

/**
 * The largest magnitude of a number handed to the physics world: larger
 * lengths, masses or velocities overflow the physics library's float
 * arithmetic into values that break its world (infinite bounds, NaN).
 */
const float LARGEST_MAGNITUDE = 1e7f;

/** A script error when any value is infinite, not a number, or beyond LARGEST_MAGNITUDE. */
void requireFinite(const char* function, std::initializer_list<float> values);

/**
 * v truncated toward zero into *out; false (and *out untouched) when v is
 * not finite or beyond the range of int.
 */
bool truncateToInt(float v, int* out);

} // physics

} // orbalune

#endif // ORBALUNE_PHYSICSCHECKS_H
