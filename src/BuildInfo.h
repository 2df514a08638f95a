#ifndef ORBALUNE_BUILDINFO_H
#define ORBALUNE_BUILDINFO_H

// Version constants of this build of the game.
namespace buildinfo
{
    extern const char* const gameVersion;
}

#endif
