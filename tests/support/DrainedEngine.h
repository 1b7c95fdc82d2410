#pragma once

#include "core/CIntegrator.h"
#include "core/CSimulation.h"
#include "core/CStateBuffer.h"
#include "support/Measures.h"
#include "units/CTimeMeasure.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

// An engine with the given bodies on choice, stepping by step seconds; its runs drain their
// states as the display does and keep the body count of the last one before the end marker.
struct DrainedEngine {
    DrainedEngine(const std::vector<CCelestialBody>& bodies, CSimulation::IntegratorChoice choice,
                  double step) {
        engine.SetIntegrator(integrator.get());
        engine.SetIntegratorChoice(choice);
        EXPECT_EQ(engine.SetTimeStep(MeasureIn<CTimeMeasure>(CTimeMeasure::kSeconds, step)), 0);
        for (CCelestialBody body : bodies) {
            engine.InsertBody(body, -1);
        }
    }
    // A run of steps steps (or fewer, when it ends by itself).
    void Run(long long steps) {
        engine.SetStepBudget(steps);
        std::thread display([this] {
            CBodyList state;
            while (buffer.Get(state) == 0 && state.GetTime() >= 0.0) {
                lastShownCount = state.GetCount();
            }
        });
        engine.Run(buffer);
        display.join();
    }
    std::vector<CCelestialBody> Working() const {
        std::vector<CCelestialBody> out;
        engine.GetWorkingList().CopyBodiesTo(out);
        return out;
    }
    std::unique_ptr<CIntegrator> integrator = std::make_unique<CIntegrator>();
    CSimulation engine;
    CStateBuffer buffer;
    int lastShownCount = -1;
};
