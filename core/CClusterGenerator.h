#pragma once

#include "core/CCelestialBody.h"

#include <cstdint>
#include <vector>

// Builds a bound star cluster from a seed: the same seed gives the same bodies, bit for bit, on
// every machine with IEEE double arithmetic, because the random numbers come from our own
// generator and every value is made with +, -, *, / and sqrt only. Stateless; any thread.
class CClusterGenerator {
public:
    // Radius (m) of the sphere the stars are drawn in, before centring on the centre of mass.
    static constexpr double kClusterRadius = 1.0e14;
    static constexpr double kMinStarMass = 1.0e29; // kg
    static constexpr double kMaxStarMass = 1.0e31; // kg
    // 2K/|U| that the velocities are scaled to.
    static constexpr double kTargetVirialRatio = 1.0;

    // Replaces out with count stars, ids 0 .. count-1, named "Estrella 1" ..., centred on their
    // centre of mass with zero total momentum. Returns count, or -1 (out emptied) when count < 1.
    [[nodiscard]] static int Generate(int count, std::uint64_t seed, std::vector<CCelestialBody>& out);

    // A time step (s) of about a two-thousandth of the crossing time (rms radius over rms speed,
    // or the free-fall time for bodies at rest); 0 when the bodies give no scale.
    static double RecommendedTimeStep(const std::vector<CCelestialBody>& bodies);
    // Metres per pixel at which every body fits a 1024x768 view drawn about the frame origin
    // (which such a view places 250 px from its left edge); 0 when all bodies sit at the origin.
    static double RecommendedDistanceScale(const std::vector<CCelestialBody>& bodies);

    // Self-gravitational energy (J) sum over pairs of -G*m_i*m_j/r_ij, pairs closer than the
    // integrator's threshold skipped, and kinetic energy (J), both over the given bodies.
    static double PotentialEnergy(const std::vector<CCelestialBody>& bodies);
    static double KineticEnergy(const std::vector<CCelestialBody>& bodies);

    // The generator behind Generate: splitmix64 seeding xoshiro256**. Exposed so that its
    // stream can be checked against the published algorithms.
    class Random {
    public:
        explicit Random(std::uint64_t seed);
        // Starts from the given xoshiro256** state (not all zero).
        Random(std::uint64_t s0, std::uint64_t s1, std::uint64_t s2, std::uint64_t s3);
        std::uint64_t Next();
        // Uniform in [0, 1) with 53 random bits: exact on any machine.
        double NextUnit();
        // One step of splitmix64 on state (advanced in place).
        static std::uint64_t SplitMix64(std::uint64_t& state);

    private:
        std::uint64_t m_s[4];
    };
};
