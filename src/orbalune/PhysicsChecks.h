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

/** A script error when any value is infinite or not a number. */
void requireFinite(const char* function, std::initializer_list<float> values);

/**
 * v truncated toward zero into *out; false (and *out untouched) when v is
 * not finite or beyond the range of int.
 */
bool truncateToInt(float v, int* out);

} // physics

} // orbalune

#endif // ORBALUNE_PHYSICSCHECKS_H
