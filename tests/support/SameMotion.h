#pragma once

#include "core/CCelestialBody.h"
#include "core/CVector3.h"

#include <cstddef>
#include <cstring>
#include <vector>

// Whether two lists hold the same positions and velocities to the last bit, body by body: what
// the same steps on another thread count, or after a pause, must give.
inline bool SameMotion(const std::vector<CCelestialBody>& a, const std::vector<CCelestialBody>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const CVector3 pa = a[i].GetPosition();
        const CVector3 pb = b[i].GetPosition();
        const CVector3 va = a[i].GetVelocity();
        const CVector3 vb = b[i].GetVelocity();
        if (std::memcmp(&pa, &pb, sizeof pa) != 0 || std::memcmp(&va, &vb, sizeof va) != 0) {
            return false;
        }
    }
    return true;
}
