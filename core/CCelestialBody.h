#pragma once

#include "core/CVector3.h"

#include <string_view>

// One body of a scenario: identity, physical state and display options, all in SI.
// A fixed-size record without heap storage, copied by value between lists, the integrator,
// the hand-off and the run history. Not synchronised: whoever holds the record owns it.
class CCelestialBody {
public:
    // Names hold at most this many characters (code points of UTF-8).
    static constexpr int kMaxNameChars = 49;
    // A buffer for GetName: 49 characters of up to 4 UTF-8 bytes each and the NUL.
    static constexpr int kNameBufferSize = kMaxNameChars * 4 + 1;
    // Green, as a 0x00BBGGRR colour value.
    static constexpr int kDefaultColour = 65280;

    CCelestialBody() = default;

    int GetId() const { return m_id; }
    void SetId(int id) { m_id = id; }

    // Copies the NUL-terminated UTF-8 name into out, which holds kNameBufferSize bytes.
    void GetName(char* out) const;
    const char* GetNameText() const { return m_name; }
    // Stores at most kMaxNameChars characters; a longer name is cut, never inside a character.
    void SetName(std::string_view name);

    CVector3 GetPosition() const { return m_position; }
    void GetPosition(CVector3& out) const { out = m_position; }
    void SetPosition(const CVector3& p) { m_position = p; }
    void SetPosition(double x, double y, double z) { m_position.Set(x, y, z); }

    CVector3 GetVelocity() const { return m_velocity; }
    // Both velocity setters recompute the kinetic (and so the total) energy with the current mass.
    void SetVelocity(const CVector3& v);
    void SetVelocity(double x, double y, double z) { SetVelocity(CVector3(x, y, z)); }

    // The acceleration (m/s^2) last evaluated for this body at the start of a step.
    const CVector3& GetAcceleration() const { return m_acceleration; }
    void SetAcceleration(const CVector3& a) { m_acceleration = a; }

    double GetMass() const { return m_mass; }
    // Leaves the kinetic energy as it is until the next velocity change.
    void SetMass(double kg) { m_mass = kg; }
    double GetRadius() const { return m_radius; }
    void SetRadius(double metres) { m_radius = metres; }
    int GetColour() const { return m_colour; }
    void SetColour(int colour) { m_colour = colour; }

    int GetTrail() const { return m_trail; }
    void SetTrail(int on) { m_trail = on; }
    int GetVolume() const { return m_volume; }
    void SetVolume(int on) { m_volume = on; }
    int GetOmit() const { return m_omit; }
    void SetOmit(int on) { m_omit = on; }
    int GetVisible() const { return m_visible; }
    void SetVisible(int on) { m_visible = on; }
    int GetShowVelocity() const { return m_showVelocity; }
    void SetShowVelocity(int on) { m_showVelocity = on; }

    // Energies in joules. The potential energy is the body's share -G*m*sum(m_j/r_j) over the
    // sources that attract it, as the integrator last evaluated it; total = kinetic + potential.
    double GetKineticEnergy() const { return m_kineticEnergy; }
    double GetPotentialEnergy() const { return m_potentialEnergy; }
    double GetTotalEnergy() const { return m_totalEnergy; }
    void SetPotentialEnergy(double joules);

    // Whether other is this body but for its state of motion (position, velocity, acceleration
    // and the energies that follow from them): the same id, name, mass and display options.
    bool SameApartFromMotion(const CCelestialBody& other) const;
    // Copies other's state of motion, as SameApartFromMotion means it, leaving the rest: a step's
    // results written into a record that already holds the body.
    void TakeMotion(const CCelestialBody& other) {
        m_position = other.m_position;
        m_velocity = other.m_velocity;
        m_acceleration = other.m_acceleration;
        m_potentialEnergy = other.m_potentialEnergy;
        m_kineticEnergy = other.m_kineticEnergy;
        m_totalEnergy = other.m_totalEnergy;
    }

private:
    int m_id = -1;
    CVector3 m_position;
    CVector3 m_velocity;
    double m_potentialEnergy = 0.0;
    double m_kineticEnergy = 0.0;
    double m_totalEnergy = 0.0;
    CVector3 m_acceleration;
    char m_name[kNameBufferSize] = {};
    double m_mass = 0.0;
    double m_radius = 1.0;
    int m_colour = kDefaultColour;
    int m_trail = 0;
    int m_volume = 0;
    int m_omit = 0;
    int m_visible = 1;
    int m_showVelocity = 0;
};
