#pragma once

#include "document/CRuvo01Doc.h"

#include <gtest/gtest.h>

// The document's three scales as value and unit index: distance (per pixel), velocity (per
// pixel of arrow) and the time display unit.
struct Scales {
    double space;
    int spaceUnit;
    double velocity;
    int velocityUnit;
    double time;
    int timeUnit;
};

inline Scales ScalesOf(const CRuvo01Doc& doc) {
    const CDistanceMeasure space = doc.GetDistanceScale();
    const CVelocityMeasure velocity = doc.GetVelocityScale();
    const CTimeMeasure time = doc.GetTimeDisplayUnit();
    return {space.GetValue(),   space.GetUnit(), velocity.GetValue(),
            velocity.GetUnit(), time.GetValue(), time.GetUnit()};
}

// Checks each value and unit of the document's scales against expected.
inline void ExpectScales(const CRuvo01Doc& doc, const Scales& expected) {
    const Scales s = ScalesOf(doc);
    EXPECT_DOUBLE_EQ(s.space, expected.space);
    EXPECT_EQ(s.spaceUnit, expected.spaceUnit);
    EXPECT_DOUBLE_EQ(s.velocity, expected.velocity);
    EXPECT_EQ(s.velocityUnit, expected.velocityUnit);
    EXPECT_DOUBLE_EQ(s.time, expected.time);
    EXPECT_EQ(s.timeUnit, expected.timeUnit);
}
