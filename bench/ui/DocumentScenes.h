#pragma once

#include "BenchScenes.h"
#include "bench/BenchRequire.h"
#include "document/CRuvo01Doc.h"

#include <functional>

namespace bench {

// Puts the scene's bodies into doc, each passed through prepare first when one is given, and
// takes the scene's time step (s) and distance scale (m per pixel). User-interface thread.
inline void LoadClusterScene(CRuvo01Doc& doc, const ClusterScene& scene,
                             const std::function<void(CCelestialBody&)>& prepare = {}) {
    for (CCelestialBody body : scene.bodies) {
        if (prepare) {
            prepare(body);
        }
        BenchRequire(doc.InsertBody(body) >= 0, "a body");
    }
    CTimeMeasure step;
    step.SetUnit(CTimeMeasure::kSeconds);
    step.SetValue(scene.timeStep);
    BenchRequire(doc.SetTimeStep(step) == 0, "the time step");
    CDistanceMeasure distance;
    distance.SetUnit(CDistanceMeasure::kMetres);
    distance.SetValue(scene.distanceScale);
    BenchRequire(doc.SetDistanceScale(distance) == 0, "the distance scale");
}

} // namespace bench
