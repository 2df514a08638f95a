// The host's frame step.
//
// Until the frame step lands this only calls the scripts' "update" with
// the frame time as both arguments; physics steps, touches, object states
// and particle advances follow with it.
#include "orbalune/GameLua.h"

namespace orbalune
{

void GameLua::update(float dt)
{
    call("update", dt, dt);
}

} // orbalune
