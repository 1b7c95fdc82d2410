/*
 * Stores names within a fixed buffer and keeps a body's energies in step with its motion. The two
 * energy-changing setters each refresh the total from both stored parts, so their order does not
 * affect it.
 */
#include "core/CCelestialBody.h"

#include <cstring>

namespace {

// Length in bytes of the UTF-8 sequence that starts with this byte; stray bytes count as one.
int SequenceLength(unsigned char lead) {
    if (lead < 0xC0) {
        return 1;
    }
    if (lead < 0xE0) {
        return 2;
    }
    if (lead < 0xF0) {
        return 3;
    }
    // Bytes from 0xF8 up start no valid sequence; counting them as one keeps SetName advancing.
    return lead < 0xF8 ? 4 : 1;
}

} // namespace

void CCelestialBody::GetName(char* out) const {
    // Copies the whole array, not just the text, so out needs room for all kNameBufferSize bytes.
    std::memcpy(out, m_name, sizeof m_name);
}

void CCelestialBody::SetName(std::string_view name) {
    std::size_t bytes = 0;
    int chars = 0;
    while (bytes < name.size() && chars < kMaxNameChars) {
        if (name[bytes] == '\0') {
            break;
        }
        std::size_t length = SequenceLength(static_cast<unsigned char>(name[bytes]));
        if (bytes + length > name.size()) {
            break; // a character cut short at the end of the text
        }
        bytes += length;
        ++chars;
    }
    std::memcpy(m_name, name.data(), bytes);
    // At most 49 * 4 = 196 bytes were copied into 197, so at least one zero always ends the name.
    std::memset(m_name + bytes, 0, sizeof m_name - bytes);
}

void CCelestialBody::SetVelocity(const CVector3& v) {
    m_velocity = v;
    // For 2 kg at 3 m/s this gives 9 * 2 / 2 = 9 J.
    const double speed = v.Length();
    m_kineticEnergy = (speed * speed) * m_mass / 2.0;
    m_totalEnergy = m_kineticEnergy + m_potentialEnergy;
}

void CCelestialBody::SetPotentialEnergy(double joules) {
    m_potentialEnergy = joules;
    m_totalEnergy = m_kineticEnergy + m_potentialEnergy;
}

bool CCelestialBody::SameApartFromMotion(const CCelestialBody& other) const {
    return m_id == other.m_id && std::strcmp(m_name, other.m_name) == 0 && m_mass == other.m_mass &&
           m_radius == other.m_radius && m_colour == other.m_colour && m_trail == other.m_trail &&
           m_volume == other.m_volume && m_omit == other.m_omit && m_visible == other.m_visible &&
           m_showVelocity == other.m_showVelocity;
}
