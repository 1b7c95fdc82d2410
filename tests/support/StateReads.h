#pragma once

#include "core/CBodyList.h"
#include "core/CCelestialBody.h"
#include "core/CSimulation.h"

#include <vector>

// Reads of a state or of the engine's record that tests compare against whole lists.

// The positions (m) of the bodies of list (a body list or a run record), in its order.
template <typename List> std::vector<CVector3> Positions(const List& list) {
    std::vector<CVector3> out;
    CCelestialBody body;
    for (int i = 0; list.GetAt(i, body) == 0; ++i) {
        out.push_back(body.GetPosition());
    }
    return out;
}

// The ids of the bodies of list, in its order.
inline std::vector<int> Ids(const CBodyList& list) {
    std::vector<int> out;
    CCelestialBody body;
    for (int i = 0; list.GetAt(i, body) == 0; ++i) {
        out.push_back(body.GetId());
    }
    return out;
}

// The times (s) of the states the engine has recorded, oldest first.
inline std::vector<double> HistoryTimes(const CSimulation& engine) {
    std::vector<double> out;
    for (int i = 0; i < engine.GetHistoryCount(); ++i) {
        out.push_back(engine.GetHistoryState(i)->GetTime());
    }
    return out;
}
