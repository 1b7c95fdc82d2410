#pragma once

#include "core/CCelestialBody.h"

// One body as the engine holds it at one moment: its record and place in the working and in the
// initial list, or its absence from either. What an undoable edit puts back.
struct CBodySnapshot {
    int id = -1;
    bool inWorking = false;
    int workingIndex = -1;
    CCelestialBody working;
    bool inInitial = false;
    int initialIndex = -1;
    CCelestialBody initial;
};
