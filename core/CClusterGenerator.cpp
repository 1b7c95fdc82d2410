#include "core/CClusterGenerator.h"

#include "core/CIntegrator.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr double kSolarMass = 1.989e30; // kg
constexpr double kSolarRadius = 6.96e8; // m

// Star colours (0x00BBGGRR) from cool red to hot blue, chosen by the same draw that sets the mass.
constexpr int kStarColours[] = {
    0x5078FF, // red
    0x5AAAFF, // orange
    0x8CE6FF, // yellow
    0xF0FFFF, // white
    0xFFD7C8, // blue-white
    0xFFB496, // blue
};
constexpr int kColourCount = static_cast<int>(sizeof kStarColours / sizeof kStarColours[0]);

std::uint64_t RotateLeft(std::uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

// A point drawn uniformly in the unit ball by rejection: only exact operations, so no library
// function can make two machines disagree.
CVector3 PointInUnitBall(CClusterGenerator::Random& random) {
    for (;;) {
        const double x = 2.0 * random.NextUnit() - 1.0;
        const double y = 2.0 * random.NextUnit() - 1.0;
        const double z = 2.0 * random.NextUnit() - 1.0;
        if (x * x + y * y + z * z <= 1.0) {
            return {x, y, z};
        }
    }
}

double TotalMass(const std::vector<CCelestialBody>& bodies) {
    double total = 0.0;
    for (const CCelestialBody& b : bodies) {
        total += b.GetMass();
    }
    return total;
}

CVector3 MassWeightedMean(const std::vector<CCelestialBody>& bodies, bool velocities) {
    const double total = TotalMass(bodies);
    CVector3 sum;
    if (total <= 0.0) {
        return sum;
    }
    for (const CCelestialBody& b : bodies) {
        sum += (velocities ? b.GetVelocity() : b.GetPosition()) * b.GetMass();
    }
    sum /= total;
    return sum;
}

// Mass-weighted mean square distance from the mean, of positions or of velocities.
double MassWeightedSpread(const std::vector<CCelestialBody>& bodies, bool velocities) {
    const double total = TotalMass(bodies);
    if (total <= 0.0) {
        return 0.0;
    }
    const CVector3 mean = MassWeightedMean(bodies, velocities);
    double sum = 0.0;
    for (const CCelestialBody& b : bodies) {
        const CVector3 d = (velocities ? b.GetVelocity() : b.GetPosition()) - mean;
        sum += b.GetMass() * (d.x * d.x + d.y * d.y + d.z * d.z);
    }
    return sum / total;
}

} // namespace

CClusterGenerator::Random::Random(std::uint64_t seed) {
    std::uint64_t state = seed;
    for (std::uint64_t& word : m_s) {
        word = SplitMix64(state);
    }
}

CClusterGenerator::Random::Random(std::uint64_t s0, std::uint64_t s1, std::uint64_t s2, std::uint64_t s3)
    : m_s{s0, s1, s2, s3} {}

std::uint64_t CClusterGenerator::Random::SplitMix64(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::uint64_t CClusterGenerator::Random::Next() {
    const std::uint64_t result = RotateLeft(m_s[1] * 5, 7) * 9;
    const std::uint64_t t = m_s[1] << 17;
    m_s[2] ^= m_s[0];
    m_s[3] ^= m_s[1];
    m_s[1] ^= m_s[2];
    m_s[0] ^= m_s[3];
    m_s[2] ^= t;
    m_s[3] = RotateLeft(m_s[3], 45);
    return result;
}

double CClusterGenerator::Random::NextUnit() {
    // The top 53 bits as an integer below 2^53 convert exactly; the scaling by 2^-53 is exact too.
    return static_cast<double>(Next() >> 11) * 0x1.0p-53;
}

int CClusterGenerator::Generate(int count, std::uint64_t seed, std::vector<CCelestialBody>& out) {
    out.clear();
    if (count < 1) {
        return -1;
    }
    out.resize(static_cast<std::size_t>(count));
    Random random(seed);
    for (int i = 0; i < count; ++i) {
        CCelestialBody& star = out[i];
        star.SetId(i);
        star.SetName("Estrella " + std::to_string(i + 1));
        // Cubing the draw favours light stars, as real clusters do, with a few heavy ones.
        const double u = random.NextUnit();
        const double mass = kMinStarMass + (kMaxStarMass - kMinStarMass) * (u * u * u);
        star.SetMass(mass);
        star.SetRadius(kSolarRadius * (mass / kSolarMass));
        star.SetColour(kStarColours[std::min(static_cast<int>(u * kColourCount), kColourCount - 1)]);
        star.SetPosition(PointInUnitBall(random) * kClusterRadius);
        star.SetVelocity(PointInUnitBall(random));
    }

    // Centre on the centre of mass and take out the net momentum, so the cluster stays in view.
    const CVector3 centre = MassWeightedMean(out, false);
    const CVector3 drift = MassWeightedMean(out, true);
    for (CCelestialBody& star : out) {
        star.SetPosition(star.GetPosition() - centre);
        star.SetVelocity(star.GetVelocity() - drift);
    }

    const double kinetic = KineticEnergy(out);
    const double potential = PotentialEnergy(out);
    if (kinetic > 0.0 && potential < 0.0) {
        const double scale = std::sqrt(kTargetVirialRatio * -potential / (2.0 * kinetic));
        for (CCelestialBody& star : out) {
            star.SetVelocity(star.GetVelocity() * scale);
        }
    }
    return count;
}

double CClusterGenerator::PotentialEnergy(const std::vector<CCelestialBody>& bodies) {
    const std::size_t n = bodies.size();
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const CVector3 pi = bodies[i].GetPosition();
        double inner = 0.0;
        for (std::size_t j = i + 1; j < n; ++j) {
            const CVector3 d = pi - bodies[j].GetPosition();
            const double r = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            if (r > CIntegrator::kMinDistance) {
                inner += bodies[j].GetMass() / r;
            }
        }
        sum += bodies[i].GetMass() * inner;
    }
    return -CIntegrator::kG * sum;
}

double CClusterGenerator::KineticEnergy(const std::vector<CCelestialBody>& bodies) {
    double sum = 0.0;
    for (const CCelestialBody& b : bodies) {
        const CVector3 v = b.GetVelocity();
        sum += 0.5 * b.GetMass() * (v.x * v.x + v.y * v.y + v.z * v.z);
    }
    return sum;
}

double CClusterGenerator::RecommendedTimeStep(const std::vector<CCelestialBody>& bodies) {
    const double mass = TotalMass(bodies);
    const double radius = std::sqrt(MassWeightedSpread(bodies, false));
    if (mass <= 0.0 || radius <= 0.0) {
        return 0.0;
    }
    const double speed = std::sqrt(MassWeightedSpread(bodies, true));
    const double crossing =
        speed > 0.0 ? radius / speed : std::sqrt(radius * radius * radius / (CIntegrator::kG * mass));
    return crossing / 2000.0;
}

double CClusterGenerator::RecommendedDistanceScale(const std::vector<CCelestialBody>& bodies) {
    // The 2D view puts the frame origin at (250, 300) of its client area: the left edge is the
    // nearest, so the farthest body in x or z must fit in 250 px, with a tenth kept as margin.
    constexpr double kPixels = 225.0;
    double extent = 0.0;
    for (const CCelestialBody& b : bodies) {
        const CVector3 p = b.GetPosition();
        extent = std::max({extent, std::fabs(p.x), std::fabs(p.z)});
    }
    return extent / kPixels;
}
