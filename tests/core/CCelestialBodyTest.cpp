#include "core/CCelestialBody.h"

#include <gtest/gtest.h>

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
