#pragma once

#include "core/CBodyList.h"
#include "core/CCelestialBody.h"
#include "document/CRuvo01Doc.h"

#include <bit>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

// Both body lists of a document and its trail option, compared field by field, bit for bit: an
// undone edit must leave exactly what was there before it.
struct ScenarioLists {
    std::vector<CCelestialBody> working;
    std::vector<CCelestialBody> initial;
    int trailOption = 0;
};

inline ScenarioLists CaptureLists(const CRuvo01Doc& doc) {
    ScenarioLists lists;
    doc.GetSimulation().GetWorkingList().CopyBodiesTo(lists.working);
    doc.GetSimulation().GetInitialList().CopyBodiesTo(lists.initial);
    lists.trailOption = doc.GetTrailOption();
    return lists;
}

// The fields in which two bodies differ, empty when none does.
inline std::string BodyDifferences(const CCelestialBody& a, const CCelestialBody& b) {
    std::ostringstream out;
    const auto same = [](double x, double y) {
        return std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(y);
    };
    const auto vector = [&](const char* field, const CVector3& x, const CVector3& y) {
        if (!same(x.x, y.x) || !same(x.y, y.y) || !same(x.z, y.z)) {
            out << field << " (" << x.x << ", " << x.y << ", " << x.z << ") != (" << y.x << ", " << y.y
                << ", " << y.z << "); ";
        }
    };
    const auto number = [&](const char* field, double x, double y) {
        if (!same(x, y)) {
            out << field << ' ' << x << " != " << y << "; ";
        }
    };
    if (a.GetId() != b.GetId()) {
        out << "id " << a.GetId() << " != " << b.GetId() << "; ";
    }
    if (std::string(a.GetNameText()) != b.GetNameText()) {
        out << "name " << a.GetNameText() << " != " << b.GetNameText() << "; ";
    }
    vector("position", a.GetPosition(), b.GetPosition());
    vector("velocity", a.GetVelocity(), b.GetVelocity());
    vector("acceleration", a.GetAcceleration(), b.GetAcceleration());
    number("mass", a.GetMass(), b.GetMass());
    number("radius", a.GetRadius(), b.GetRadius());
    number("kinetic", a.GetKineticEnergy(), b.GetKineticEnergy());
    number("potential", a.GetPotentialEnergy(), b.GetPotentialEnergy());
    number("total", a.GetTotalEnergy(), b.GetTotalEnergy());
    const int flagsA[] = {a.GetColour(), a.GetTrail(),   a.GetVolume(),
                          a.GetOmit(),   a.GetVisible(), a.GetShowVelocity()};
    const int flagsB[] = {b.GetColour(), b.GetTrail(),   b.GetVolume(),
                          b.GetOmit(),   b.GetVisible(), b.GetShowVelocity()};
    const char* names[] = {"colour", "trail", "volume", "omit", "visible", "show velocity"};
    for (int i = 0; i < 6; ++i) {
        if (flagsA[i] != flagsB[i]) {
            out << names[i] << ' ' << flagsA[i] << " != " << flagsB[i] << "; ";
        }
    }
    return out.str();
}

inline std::string ListDifferences(const char* list, const std::vector<CCelestialBody>& a,
                                   const std::vector<CCelestialBody>& b) {
    if (a.size() != b.size()) {
        return std::string(list) + ": " + std::to_string(a.size()) + " bodies != " + std::to_string(b.size());
    }
    std::string out;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const std::string differences = BodyDifferences(a[i], b[i]);
        if (!differences.empty()) {
            out += std::string(list) + " body " + std::to_string(i) + ": " + differences + "\n";
        }
    }
    return out;
}

// Empty when both lists and the trail option are the same.
inline std::string ScenarioDifferences(const ScenarioLists& a, const ScenarioLists& b) {
    std::string out =
        ListDifferences("working", a.working, b.working) + ListDifferences("initial", a.initial, b.initial);
    if (a.trailOption != b.trailOption) {
        out += "trail option " + std::to_string(a.trailOption) + " != " + std::to_string(b.trailOption);
    }
    return out;
}
