#include "core/CCelestialBody.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>

static_assert(std::is_trivially_copyable_v<CCelestialBody>, "bodies are copied as plain records");

TEST(CCelestialBody, NewBodyHasTheDefaults) {
    const CCelestialBody body;
    EXPECT_EQ(body.GetId(), -1);
    EXPECT_EQ(body.GetMass(), 0.0);
    EXPECT_EQ(body.GetRadius(), 1.0);
    EXPECT_EQ(body.GetColour(), 65280);
    EXPECT_EQ(body.GetVisible(), 1);
    EXPECT_EQ(body.GetTrail(), 0);
    EXPECT_EQ(body.GetVolume(), 0);
    EXPECT_EQ(body.GetOmit(), 0);
    EXPECT_EQ(body.GetShowVelocity(), 0);
    EXPECT_EQ(body.GetPosition(), CVector3());
    EXPECT_EQ(body.GetVelocity(), CVector3());
    EXPECT_EQ(body.GetAcceleration(), CVector3());
    EXPECT_EQ(body.GetKineticEnergy(), 0.0);
    EXPECT_EQ(body.GetPotentialEnergy(), 0.0);
    EXPECT_EQ(body.GetTotalEnergy(), 0.0);
    EXPECT_STREQ(body.GetNameText(), "");
}

TEST(CCelestialBody, KineticEnergyFollowsTheVelocitySetters) {
    CCelestialBody massFirst;
    massFirst.SetMass(2);
    massFirst.SetVelocity(3, 4, 0);
    EXPECT_DOUBLE_EQ(massFirst.GetKineticEnergy(), 25.0);

    CCelestialBody velocityFirst;
    velocityFirst.SetVelocity(CVector3(3, 4, 0));
    velocityFirst.SetMass(2);
    EXPECT_EQ(velocityFirst.GetKineticEnergy(), 0.0);

    massFirst.SetPotentialEnergy(-40.0);
    EXPECT_DOUBLE_EQ(massFirst.GetTotalEnergy(), -15.0);
    massFirst.SetVelocity(0, 0, 0);
    EXPECT_DOUBLE_EQ(massFirst.GetTotalEnergy(), -40.0);
}

TEST(CCelestialBody, CopiesAreIndependent) {
    CCelestialBody source;
    source.SetId(4);
    source.SetName("Tierra");
    CCelestialBody copy = source;
    EXPECT_EQ(copy.GetId(), 4);
    copy.SetName("Luna");
    EXPECT_STREQ(source.GetNameText(), "Tierra");
    EXPECT_STREQ(copy.GetNameText(), "Luna");
}

TEST(CCelestialBody, NamesKeepAtMostFortyNineCharacters) {
    struct Case {
        std::string in;
        std::string stored;
    };
    const std::string fortyNine(49, 'a');
    // "ñ" is two bytes and "€" three: the cut counts characters and never splits one.
    std::string accented;
    for (int i = 0; i < 49; ++i) {
        accented += (i % 2 == 0) ? "ñ" : "€";
    }
    const Case cases[] = {
        {fortyNine, fortyNine},     {fortyNine + "bcd", fortyNine}, {accented, accented},
        {accented + "ñ", accented}, {"Plutón", "Plutón"},           {std::string("ab\0cd", 5), "ab"},
        {"x\xE2\x82", "x"}, // a character cut short at the end is left out
    };
    for (const Case& c : cases) {
        CCelestialBody body;
        body.SetName(c.in);
        EXPECT_EQ(std::string(body.GetNameText()), c.stored);
        char buffer[CCelestialBody::kNameBufferSize];
        body.GetName(buffer);
        EXPECT_EQ(std::string(buffer), c.stored);
    }
}

TEST(CCelestialBody, SameApartFromMotionLooksAtEverythingButTheStateOfMotion) {
    CCelestialBody base;
    base.SetId(4);
    base.SetName("Tierra");
    base.SetMass(5.97e24);
    base.SetPosition(1.0, 2.0, 3.0);
    base.SetVelocity(4.0, 5.0, 6.0);
    struct Case {
        const char* label;
        std::function<void(CCelestialBody&)> change;
        bool same;
    };
    const Case cases[] = {
        {"position", [](CCelestialBody& b) { b.SetPosition(7.0, 8.0, 9.0); }, true},
        {"velocity and kinetic energy", [](CCelestialBody& b) { b.SetVelocity(-1.0, 0.0, 0.0); }, true},
        {"acceleration", [](CCelestialBody& b) { b.SetAcceleration(CVector3(1.0, 1.0, 1.0)); }, true},
        {"potential energy", [](CCelestialBody& b) { b.SetPotentialEnergy(-3.0); }, true},
        {"id", [](CCelestialBody& b) { b.SetId(5); }, false},
        {"name", [](CCelestialBody& b) { b.SetName("Tierra2"); }, false},
        {"mass", [](CCelestialBody& b) { b.SetMass(6e24); }, false},
        {"radius", [](CCelestialBody& b) { b.SetRadius(2.0); }, false},
        {"colour", [](CCelestialBody& b) { b.SetColour(255); }, false},
        {"trail", [](CCelestialBody& b) { b.SetTrail(1); }, false},
        {"volume", [](CCelestialBody& b) { b.SetVolume(1); }, false},
        {"omit", [](CCelestialBody& b) { b.SetOmit(1); }, false},
        {"visible", [](CCelestialBody& b) { b.SetVisible(0); }, false},
        {"velocity shown", [](CCelestialBody& b) { b.SetShowVelocity(1); }, false},
    };
    EXPECT_TRUE(base.SameApartFromMotion(base));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CCelestialBody other = base;
        c.change(other);
        EXPECT_EQ(base.SameApartFromMotion(other), c.same);
        EXPECT_EQ(other.SameApartFromMotion(base), c.same);
    }
}
