#pragma once

// A document with a run recorded by single steps, for the graph panels' tests: "Tierra", of
// 1 kg, on an orbit about "Sol", which starts at rest at the origin.

#include "core/CCelestialBody.h"
#include "core/CIntegrator.h"
#include "core/CSimulation.h"
#include "document/CRuvo01Doc.h"
#include "graphs/CGraphWnd.h"
#include "graphs/CGraphicView.h"
#include "support/RecordingSink.h"

#include <QLineEdit>
#include <QListWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace recorded {

constexpr double kSunMass = 1.989e30;
constexpr double kRadius = 1.496e11;
constexpr int kSunColour = 0x00FFFF;   // yellow, 0x00BBGGRR
constexpr int kEarthColour = 0xFF0000; // blue
constexpr double kStep = 3600.0;       // the default time step, 1 "hora"

inline double CircularSpeed() {
    return std::sqrt(CIntegrator::kG * kSunMass / kRadius);
}

class RecordedRun : public ::testing::Test {
protected:
    int Insert(const char* name, double mass, const CVector3& position, const CVector3& velocity,
               int colour) {
        CCelestialBody body;
        body.SetName(name);
        body.SetMass(mass);
        body.SetPosition(position);
        body.SetVelocity(velocity);
        body.SetColour(colour);
        return m_doc.InsertBody(body);
    }
    // Sol and Tierra at speedFactor times the circular speed (below 1: an ellipse).
    void MakeOrbit(double speedFactor = 1.0) {
        m_sun = Insert("Sol", kSunMass, {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, kSunColour);
        m_earth = Insert("Tierra", 1.0, {kRadius, 0.0, 0.0}, {0.0, 0.0, speedFactor * CircularSpeed()},
                         kEarthColour);
    }
    void Record(int steps) {
        m_doc.GetSimulation().SetRecording(1);
        Steps(steps);
    }
    void Steps(int steps) {
        for (int i = 0; i < steps; ++i) {
            ASSERT_EQ(m_doc.GetSimulation().StepOnce(), 0);
        }
    }
    // The body of id in record i, as the engine hands it out.
    CCelestialBody Recorded(int i, int id) {
        CCelestialBody body;
        EXPECT_EQ(m_doc.GetHistoryBody(i, id, body), 0) << "record " << i << " id " << id;
        return body;
    }
    static void Select(CGraphicView& view, std::initializer_list<int> ids) {
        for (int id : ids) {
            ASSERT_EQ(view.SelectBody(id), 0) << id;
        }
    }
    static std::vector<double> Series(const CGraphicView& view, int plot, int slot) {
        const CGraphWnd* wnd = view.GetPlot(plot);
        const int count = wnd->GetCount(slot);
        if (count <= 0) {
            return {};
        }
        return std::vector<double>(wnd->GetData(slot), wnd->GetData(slot) + count);
    }
    static std::string ScaleText(const CGraphicView& view, int plot) {
        return view.GetScaleEdit(plot)->text().toStdString();
    }

    RecordingSink m_sink;
    CRuvo01Doc m_doc;
    int m_sun = -1;
    int m_earth = -1;
};

} // namespace recorded
