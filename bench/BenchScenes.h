#pragma once

// Scenes shared by the benchmarks: seeded clusters, so every benchmark and every run times the
// same bodies.

#include "bench/BenchRequire.h"
#include "core/CCelestialBody.h"
#include "core/CClusterGenerator.h"
#include "core/CIntegrator.h"
#include "core/CSimulation.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <thread>
#include <vector>

namespace bench {

constexpr std::uint64_t kClusterSeed = 20240601;

struct ClusterScene {
    std::vector<CCelestialBody> bodies;
    double timeStep = 0.0;      // s
    double distanceScale = 0.0; // m per pixel
};

inline ClusterScene MakeClusterScene(int count, std::uint64_t seed = kClusterSeed) {
    ClusterScene scene;
    BenchRequire(CClusterGenerator::Generate(count, seed, scene.bodies) == count, "cluster");
    scene.timeStep = CClusterGenerator::RecommendedTimeStep(scene.bodies);
    scene.distanceScale = CClusterGenerator::RecommendedDistanceScale(scene.bodies);
    return scene;
}

// Clears the integrator and loads the scene's bodies in order (at most its capacity).
inline void LoadIntegrator(CIntegrator& integrator, const ClusterScene& scene) {
    integrator.Clear();
    for (const CCelestialBody& body : scene.bodies) {
        if (integrator.Add(body) != 0) {
            break; // full: the rest are left out
        }
    }
}

// The engine on integrator with the scene's bodies (their ids kept) at the scene's step, on
// threads force-loop threads, recording without a memory limit when it records.
inline void LoadEngine(CSimulation& engine, CIntegrator& integrator, const ClusterScene& scene, int threads) {
    engine.SetIntegrator(&integrator);
    engine.SetThreadCount(threads);
    CTimeMeasure step;
    step.SetUnit(CTimeMeasure::kSeconds);
    step.SetValue(scene.timeStep);
    BenchRequire(engine.SetTimeStep(step) == 0, "the scene's time step");
    for (CCelestialBody body : scene.bodies) {
        engine.InsertBody(body, body.GetId());
    }
    engine.SetRecordingMemoryBudget(std::numeric_limits<std::size_t>::max());
}

// The most threads the force loop is allowed: every core but one.
inline int AllThreads() {
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::max(1, cores - 1);
}

} // namespace bench
