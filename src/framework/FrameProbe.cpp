/*
 * Forwards stage marks and physics counts to one installed set of hooks.
 */
#include "framework/FrameProbe.h"

namespace framework
{

namespace
{
const FrameProbe::Hooks* s_hooks = nullptr;
}

void FrameProbe::install(const Hooks* hooks)
{
    // Only the pointer is kept, so the hooks must outlive their use.
    s_hooks = hooks;
}

bool FrameProbe::active()
{
    return s_hooks != nullptr;
}

void FrameProbe::mark(int stage, bool begin)
{
    if (s_hooks != nullptr && s_hooks->mark != nullptr)
        s_hooks->mark(stage, begin);
}

void FrameProbe::world(int awake, int contacts)
{
    if (s_hooks != nullptr && s_hooks->world != nullptr)
        s_hooks->world(awake, contacts);
}

} // framework
