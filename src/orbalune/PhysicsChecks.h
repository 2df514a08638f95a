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

/**
 * The smallest mass and the smallest rotational inertia (about the body's
 * centre) of a body that moves. The solver divides by both: a subnormal or
 * zero inertia becomes an infinite inverse, and a weld's 3x3 mass matrix
 * multiplies three inverses together, which leaves the float range long
 * before one inverse does (a welded unit box turns to NaN near a mass of
 * 1e-19). Past that point the body, and within a few steps everything
 * touching it, the static ground included, turns to NaN. The floors stay
 * many orders of magnitude away from it, yet a 0.01 by 0.01 box of
 * density 1 (the smallest area a box may have) lies above both.
 */
const float SMALLEST_MASS = 1e-6f;
const float SMALLEST_INERTIA = 1e-9f;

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
