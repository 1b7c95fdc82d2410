#pragma once

#include "DocumentScenes.h"
#include "bench/BenchRequire.h"
#include "document/CRuvo01Doc.h"
#include "views/CViewSimulation3d.h"

#include <algorithm>
#include <cmath>

namespace bench {

// The UI benchmarks' cluster of count bodies at its recommended distance scale, every velocity
// shown (some 20 units long), and view's default camera moved back along z until the whole
// cluster is in view.
inline void LoadClusterInView3d(CRuvo01Doc& doc, CViewSimulation3d& view, int count) {
    const ClusterScene cluster = MakeClusterScene(count);
    double speed2 = 0.0;
    double extent = 0.0;
    LoadClusterScene(doc, cluster, [&](CCelestialBody& body) {
        body.SetShowVelocity(1);
        const CVector3 v = body.GetVelocity();
        speed2 += v.x * v.x + v.y * v.y + v.z * v.z;
        const CVector3 p = body.GetPosition();
        extent = std::max(extent, std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z));
    });
    CVelocityMeasure velocity;
    velocity.SetUnit(CVelocityMeasure::kMetresPerSecond);
    velocity.SetValue(std::sqrt(speed2 / count) / 20.0);
    BenchRequire(doc.SetVelocityScale(velocity) == 0, "the velocity scale");
    // A sphere of that radius (scene units) fills the 45 degree height from this far away.
    const double radius = extent / doc.GetDistanceScaleSI();
    const double distance = radius / std::sin(22.5 * M_PI / 180.0);
    CCamera camera = view.GetCamera();
    camera.MoveBack(float(std::ceil(distance - camera.GetEye().z)));
    view.SetCamera(camera);
}

} // namespace bench
