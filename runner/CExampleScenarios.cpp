#include "runner/CExampleScenarios.h"

#include "core/CClusterGenerator.h"
#include "core/CIntegrator.h"
#include "document/CRuvo01Doc.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

using enum CTimeMeasure::Unit;
using enum CDistanceMeasure::Unit;
using enum CVelocityMeasure::Unit;

constexpr int Colour(int red, int green, int blue) {
    return red + 256 * green + 65536 * blue;
}

struct BodyData {
    const char* name;
    double x, y, z;    // m
    double vx, vy, vz; // m/s
    double mass;       // kg
    double radius;     // m
    int colour;
    int showVelocity;
};

// The planets lie on the x axis moving along z, so their orbits are in the plane the 2D view
// shows. Mercury is at its real distance of 5.791e10 m.
const BodyData kSolarSystem[] = {
    {"Sol", 0, 0, 0, 0, 0, 0, 1.989e30, 6.95e8, Colour(255, 255, 0), 0},
    {"Mercurio", 5.791e10, 0, 0, 0, 0, 47880, 3.303e23, 2439700, Colour(0, 255, 255), 0},
    {"Venus", -1.082e11, 0, 0, 0, 0, -35020, 4.869e24, 6051800, Colour(0, 125, 255), 0},
    {"Tierra", 1.496e11, 0, 0, 0, 0, 29790, 5.97e24, 6378140, Colour(0, 0, 255), 0},
    {"Marte", -2.2794e11, 0, 0, 0, 0, -24130, 6.421e23, 3397200, Colour(255, 0, 0), 0},
    {"Jupiter", 7.7833e11, 0, 0, 0, 0, 13070, 1.9e27, 7.1492e7, Colour(188, 129, 92), 0},
    {"Saturno", -1.4294e12, 0, 0, 0, 0, -9670, 5.688e26, 6.0268e7, Colour(72, 177, 28), 0},
    {"Urano", 2.87099e12, 0, 0, 0, 0, 6810, 8.686e25, 2.5559e7, Colour(183, 98, 193), 0},
    {"Neptuno", -4.5043e12, 0, 0, 0, 0, -5450, 1.024e26, 2.4746e7, Colour(170, 170, 200), 0},
    {"Pluton", 5.91352e12, 0, 0, 0, 0, 4740, 1.29e22, 1160000, Colour(255, 215, 254), 0},
};

// The Earth at rest at the origin, a satellite 500 km above its surface and the Moon.
const BodyData kEarthMoon[] = {
    {"Tierra", 0, 0, 0, 0, 0, 0, 5.97e24, 6378140, Colour(0, 0, 255), 0},
    {"satellite", 0, 0, 6878140, 7600, 0, 0, 10, 1, Colour(0, 255, 255), 1},
    {"Luna", 0, 0, 390778140, 1030, 0, 0, 7.345e22, 1738000, Colour(126, 126, 126), 1},
};

template <typename Measure> Measure MakeMeasure(int unit, double value) {
    Measure measure;
    measure.SetUnit(unit);
    measure.SetValue(value);
    return measure;
}

void InsertAll(CRuvo01Doc& doc, const BodyData* data, int count) {
    for (int i = 0; i < count; ++i) {
        const BodyData& d = data[i];
        CCelestialBody body;
        body.SetName(d.name);
        body.SetPosition(d.x, d.y, d.z);
        body.SetMass(d.mass); // before the velocity, which works out the kinetic energy
        body.SetVelocity(d.vx, d.vy, d.vz);
        body.SetRadius(d.radius);
        body.SetColour(d.colour);
        body.SetShowVelocity(d.showVelocity);
        // The examples are constants the document always takes.
        static_cast<void>(doc.InsertBody(body));
    }
}

// Three significant digits, rounded up or down: a scale or a step the user can read and type.
// Only exact powers of ten and correctly rounded * and / are used, so a cluster's file is the
// same on every machine (a library's pow or log10 need not be).
double RoundToThreeDigits(double value, bool up) {
    if (!(value > 0.0) || !std::isfinite(value)) {
        return value;
    }
    int exponent = 0; // value = m * 10^exponent with 100 <= m < 1000
    double power = 1.0;
    double mantissa = value;
    while (mantissa >= 1000.0 && exponent < 22) {
        power *= 10.0;
        ++exponent;
        mantissa = value / power;
    }
    while (mantissa < 100.0 && exponent > -22) {
        power = exponent > 0 ? power / 10.0 : power * 10.0;
        --exponent;
        mantissa = exponent >= 0 ? value / power : value * power;
    }
    const double digits = up ? std::ceil(mantissa) : std::floor(mantissa);
    return exponent >= 0 ? digits * power : digits / power;
}

// The largest unit of the measure in which value_si is at least 1, so the file reads well.
template <typename Measure> Measure ReadableMeasure(double valueSI, int firstUnit, int lastUnit, bool up) {
    Measure measure;
    int unit = firstUnit;
    for (int u = lastUnit; u >= firstUnit; --u) {
        if (measure.FromSI(u, valueSI) >= 1.0) {
            unit = u;
            break;
        }
    }
    measure.SetUnit(unit);
    measure.SetValue(RoundToThreeDigits(measure.FromSI(unit, valueSI), up));
    return measure;
}

constexpr double kAstronomicalUnit = 1.496e11; // m, as the distance unit "UA"
constexpr double kSolarMass = 1.989e30;        // kg
constexpr double kEarthMass = 5.97e24;         // kg
constexpr double kJupiterMass = 1.9e27;        // kg

void AddBody(CRuvo01Doc& doc, const char* name, double mass, double radius, int colour,
             const CVector3& position, const CVector3& velocity) {
    CCelestialBody body;
    body.SetName(name);
    body.SetPosition(position);
    body.SetMass(mass); // before the velocity, which works out the kinetic energy
    body.SetVelocity(velocity);
    body.SetRadius(radius);
    body.SetColour(colour);
    // The examples are constants the document always takes.
    static_cast<void>(doc.InsertBody(body));
}

// A point of the 2D view's plane at angle degrees from +x towards +z.
CVector3 InPlane(double radius, double degrees) {
    const double angle = degrees * std::numbers::pi / 180.0;
    return CVector3(radius * std::cos(angle), 0.0, radius * std::sin(angle));
}

// Speed of a circular orbit of radius r about a mass.
double CircularSpeed(double mass, double r) {
    return std::sqrt(CIntegrator::kG * mass / r);
}

// The velocity of a circular orbit at the point, turning from +x towards +z as the planets do.
CVector3 CircularVelocity(double mass, const CVector3& position) {
    const double r = std::sqrt(position.GetX() * position.GetX() + position.GetZ() * position.GetZ());
    const double v = CircularSpeed(mass, r);
    return CVector3(-v * position.GetZ() / r, 0.0, v * position.GetX() / r);
}

void SetSettings(CRuvo01Doc& doc, int stepUnit, double step, int distanceUnit, double distance,
                 int velocityUnit, double velocity) {
    // The examples are constants the document always takes.
    static_cast<void>(doc.SetTimeStep(MakeMeasure<CTimeMeasure>(stepUnit, step)));
    static_cast<void>(doc.SetDistanceScale(MakeMeasure<CDistanceMeasure>(distanceUnit, distance)));
    static_cast<void>(doc.SetVelocityScale(MakeMeasure<CVelocityMeasure>(velocityUnit, velocity)));
}

} // namespace

std::vector<std::string> CExampleScenarios::Names() {
    return {"sistema-solar", "tierra-luna", "ocho",     "estrella-doble",
            "jupiter-lunas", "cometa",      "troyanos", "cumulo-1000"};
}

std::string CExampleScenarios::NameList() {
    std::string list;
    for (const std::string& name : Names()) {
        list += (list.empty() ? "" : ", ") + name;
    }
    return list;
}

std::unique_ptr<CRuvo01Doc> CExampleScenarios::MakeExample(const std::string& name, std::string& error) {
    auto doc = std::make_unique<CRuvo01Doc>();
    doc->OnNewDocument();
    if (name == "sistema-solar") {
        FillSolarSystem(*doc);
    } else if (name == "tierra-luna") {
        FillEarthMoon(*doc);
    } else if (name == "ocho") {
        FillFigureEight(*doc);
    } else if (name == "estrella-doble") {
        FillBinaryWithPlanet(*doc);
    } else if (name == "jupiter-lunas") {
        FillJupiterMoons(*doc);
    } else if (name == "cometa") {
        FillComet(*doc);
    } else if (name == "troyanos") {
        FillTrojans(*doc);
    } else if (name == "cumulo-1000") {
        // The generator's own cluster at the scales it recommends.
        return MakeCluster(1000, 1, error);
    } else {
        error = "no hay ningún ejemplo llamado " + name + " (hay " + NameList() + ")";
        return nullptr;
    }
    return doc;
}

std::unique_ptr<CRuvo01Doc> CExampleScenarios::MakeSolarSystemAt(const CSolarSystemEphemeris::Date& date,
                                                                 std::string& error) {
    auto doc = std::make_unique<CRuvo01Doc>();
    doc->OnNewDocument();
    if (CSolarSystemEphemeris::FillDocument(*doc, date, CSolarSystemEphemeris::Choice(), error) != 0) {
        return nullptr;
    }
    return doc;
}

void CExampleScenarios::FillSolarSystem(CRuvo01Doc& doc) {
    // A day per step: Mercury, the fastest, still takes 88 steps per orbit, and the outer
    // planets move visibly. The 2D view draws the origin 250 px from its left edge, so Pluto's
    // orbit (5.9e12 m) must fit in 250 px: 0.175 UA per pixel leaves it at 226 px.
    // Usable constants.
    static_cast<void>(doc.SetTimeStep(MakeMeasure<CTimeMeasure>(kDays, 1.0)));
    static_cast<void>(doc.SetDistanceScale(MakeMeasure<CDistanceMeasure>(kAstronomicalUnits, 0.175)));
    // One pixel per km/s: Mercury's arrow 48 px, Pluto's 5 px.
    static_cast<void>(doc.SetVelocityScale(MakeMeasure<CVelocityMeasure>(kKmPerSecond, 1.0)));
    InsertAll(doc, kSolarSystem, static_cast<int>(std::size(kSolarSystem)));
}

void CExampleScenarios::FillEarthMoon(CRuvo01Doc& doc) {
    // The satellite circles the Earth in about 95 minutes; 20 s steps give it 285 steps per
    // orbit, which keeps it on its orbit. The Moon's orbit (3.9e8 m) fits 225 px at 1750 km
    // per pixel.
    // Usable constants.
    static_cast<void>(doc.SetTimeStep(MakeMeasure<CTimeMeasure>(kSeconds, 20.0)));
    static_cast<void>(doc.SetDistanceScale(MakeMeasure<CDistanceMeasure>(kKilometres, 1750.0)));
    // The Moon's 1030 m/s makes a 10 px arrow, the satellite's 7600 m/s one of 76 px.
    static_cast<void>(doc.SetVelocityScale(MakeMeasure<CVelocityMeasure>(kMetresPerSecond, 100.0)));
    InsertAll(doc, kEarthMoon, static_cast<int>(std::size(kEarthMoon)));
}

void CExampleScenarios::FillFigureEight(CRuvo01Doc& doc) {
    // Chenciner and Montgomery's figure eight (Annals of Mathematics 152, 2000) with the
    // initial conditions published with it for G = m = 1, taken to three Suns and lengths in
    // astronomical units: the period of 6.32591398 time units becomes 1.007 years.
    constexpr double kX1 = 0.97000436;
    constexpr double kY1 = -0.24308753;
    constexpr double kVx3 = -0.93240737;
    constexpr double kVy3 = -0.86473146;
    const double timeUnit = std::sqrt(std::pow(kAstronomicalUnit, 3) / (CIntegrator::kG * kSolarMass));
    const double speedUnit = kAstronomicalUnit / timeUnit;
    const CVector3 p1(kX1 * kAstronomicalUnit, 0.0, kY1 * kAstronomicalUnit);
    const CVector3 v3(kVx3 * speedUnit, 0.0, kVy3 * speedUnit);
    const CVector3 v1(-0.5 * v3.GetX(), 0.0, -0.5 * v3.GetZ());
    // Eight hours are about 1100 steps per period.
    SetSettings(doc, kHours, 8.0, kAstronomicalUnits, 0.005, kKmPerSecond, 1.0);
    AddBody(doc, "Uno", kSolarMass, 6.95e8, Colour(255, 80, 80), p1, v1);
    AddBody(doc, "Dos", kSolarMass, 6.95e8, Colour(80, 255, 80), CVector3(-p1.GetX(), 0.0, -p1.GetZ()), v1);
    AddBody(doc, "Tres", kSolarMass, 6.95e8, Colour(120, 160, 255), CVector3(0, 0, 0), v3);
}

void CExampleScenarios::FillBinaryWithPlanet(CRuvo01Doc& doc) {
    // Two Suns 0.5 UA apart on a circular orbit of 91 days, and an Earth at 2 UA from their
    // centre: four times the binary's separation, well outside the 2.4 times below which
    // circumbinary orbits of equal stars stop being stable (Holman and Wiegert 1999).
    constexpr double kSeparation = 0.5 * kAstronomicalUnit;
    const double starSpeed = 0.5 * CircularSpeed(2.0 * kSolarMass, kSeparation);
    // Two hours are 1100 steps per turn of the stars; 2 UA is 222 px from the view's origin.
    SetSettings(doc, kHours, 2.0, kAstronomicalUnits, 0.009, kKmPerSecond, 1.0);
    AddBody(doc, "EstrellaA", kSolarMass, 6.95e8, Colour(255, 255, 0), CVector3(kSeparation / 2, 0, 0),
            CVector3(0, 0, starSpeed));
    AddBody(doc, "EstrellaB", kSolarMass, 6.95e8, Colour(255, 150, 40), CVector3(-kSeparation / 2, 0, 0),
            CVector3(0, 0, -starSpeed));
    const CVector3 planet = InPlane(2.0 * kAstronomicalUnit, 90.0);
    AddBody(doc, "Planeta", kEarthMass, 6378140, Colour(0, 0, 255), planet,
            CircularVelocity(2.0 * kSolarMass, planet));
}

void CExampleScenarios::FillJupiterMoons(CRuvo01Doc& doc) {
    // Mean orbital elements of the Galilean moons (semi-major axis, eccentricity; JPL's
    // satellite mean elements), each started at its pericentre, with Io, Europa and Ganymede in
    // the Laplace resonance (Io - 3 Europa + 2 Ganymede = 180 degrees).
    struct Moon {
        const char* name;
        double mass;   // kg
        double radius; // m
        double a;      // m
        double e;
        double longitude; // degrees
        int colour;
    };
    const Moon moons[] = {
        {"Io", 8.931938e22, 1821600, 421.8e6, 0.004, 0.0, Colour(255, 230, 100)},
        {"Europa", 4.799844e22, 1560800, 671.1e6, 0.009, 120.0, Colour(220, 200, 170)},
        {"Ganimedes", 1.4819e23, 2634100, 1070.4e6, 0.001, 270.0, Colour(160, 150, 140)},
        {"Calisto", 1.075938e23, 2410300, 1882.7e6, 0.007, 200.0, Colour(120, 105, 90)},
    };
    constexpr double kJupiter = 1.89813e27;
    // Ten minutes are 255 steps per orbit of Io; Callisto's orbit is 235 px from the origin.
    SetSettings(doc, kMinutes, 10.0, kKilometres, 8000.0, kKmPerSecond, 1.0);
    // Each moon at its pericentre, moving at the speed an ellipse of its elements has there.
    std::vector<CVector3> places;
    std::vector<CVector3> velocities;
    CVector3 momentum(0, 0, 0);
    for (const Moon& moon : moons) {
        const double r = moon.a * (1.0 - moon.e);
        places.push_back(InPlane(r, moon.longitude));
        const double speed = std::sqrt(CIntegrator::kG * (kJupiter + moon.mass) * (1.0 + moon.e) / r);
        velocities.push_back(CircularVelocity(1.0, places.back()) * (speed / CircularSpeed(1.0, r)));
        momentum = momentum + velocities.back() * moon.mass;
    }
    // Jupiter moves against its moons, so that the system's centre of mass stays at rest beside
    // it and the scenario keeps Jupiter at the centre of the view.
    AddBody(doc, "Jupiter", kJupiter, 7.1492e7, Colour(188, 129, 92), CVector3(0, 0, 0),
            momentum * (-1.0 / kJupiter));
    for (std::size_t i = 0; i < std::size(moons); ++i) {
        AddBody(doc, moons[i].name, moons[i].mass, moons[i].radius, moons[i].colour, places[i],
                velocities[i]);
    }
}

void CExampleScenarios::FillComet(CRuvo01Doc& doc) {
    // A comet on Halley's orbit in size and shape (perihelion 0.586 UA, e = 0.967, 75 years),
    // tilted 10 degrees out of the plane, starting inbound at 3 UA: in a year it falls to
    // perihelion at 54 km/s and climbs out again, from 22 km/s at the start.
    constexpr double kPerihelion = 0.586 * kAstronomicalUnit;
    constexpr double kEccentricity = 0.967;
    constexpr double kStart = 3.0 * kAstronomicalUnit;
    const double p = kPerihelion * (1.0 + kEccentricity);
    const double anomaly = -std::acos((p / kStart - 1.0) / kEccentricity);
    const double speed = std::sqrt(CIntegrator::kG * kSolarMass / p);
    const double tilt = 10.0 * std::numbers::pi / 180.0;
    const double along = kStart * std::sin(anomaly);
    const double alongSpeed = speed * (kEccentricity + std::cos(anomaly));
    const CVector3 comet(kStart * std::cos(anomaly), along * std::sin(tilt), along * std::cos(tilt));
    const CVector3 cometVelocity(-speed * std::sin(anomaly), alongSpeed * std::sin(tilt),
                                 alongSpeed * std::cos(tilt));
    const CVector3 earth = InPlane(kAstronomicalUnit, 0.0);
    const CVector3 jupiter = InPlane(5.2 * kAstronomicalUnit, 120.0);
    const CVector3 jupiterVelocity = CircularVelocity(kSolarMass, jupiter);
    // Six hours are 36 steps through the day of perihelion; Jupiter's orbit is 208 px out.
    SetSettings(doc, kHours, 6.0, kAstronomicalUnits, 0.025, kKmPerSecond, 1.0);
    // The Sun moves against Jupiter, so the centre of mass stays at rest.
    AddBody(doc, "Sol", kSolarMass, 6.95e8, Colour(255, 255, 0), CVector3(0, 0, 0),
            jupiterVelocity * (-kJupiterMass / kSolarMass));
    AddBody(doc, "Tierra", kEarthMass, 6378140, Colour(0, 0, 255), earth,
            CircularVelocity(kSolarMass, earth));
    AddBody(doc, "Jupiter", kJupiterMass, 7.1492e7, Colour(188, 129, 92), jupiter, jupiterVelocity);
    AddBody(doc, "Cometa", 2.2e14, 5500, Colour(200, 255, 255), comet, cometVelocity);
}

void CExampleScenarios::FillTrojans(CRuvo01Doc& doc) {
    // The Sun and Jupiter on a circular orbit about their centre of mass, and six asteroids
    // near the Lagrange points 60 degrees ahead of Jupiter (L4) and behind it (L5), a few
    // degrees and hundredths of an UA off, so that they swing about them as the real Trojans do.
    constexpr double kDistance = 5.2026 * kAstronomicalUnit;
    const double total = kSolarMass + kJupiterMass;
    const double rate = std::sqrt(CIntegrator::kG * total / std::pow(kDistance, 3)); // rad/s
    const double jupiterShare = kJupiterMass / total;
    // Everything turns together about the centre of mass at the origin.
    const auto add = [&](const char* name, double mass, double radius, int colour, const CVector3& at) {
        AddBody(doc, name, mass, radius, colour, at, CVector3(-rate * at.GetZ(), 0.0, rate * at.GetX()));
    };
    // One day is 4300 steps per orbit of Jupiter, which is 209 px from the origin.
    SetSettings(doc, kDays, 1.0, kAstronomicalUnits, 0.025, kKmPerSecond, 1.0);
    add("Sol", kSolarMass, 6.95e8, Colour(255, 255, 0), CVector3(-jupiterShare * kDistance, 0, 0));
    add("Jupiter", kJupiterMass, 7.1492e7, Colour(188, 129, 92),
        CVector3((1.0 - jupiterShare) * kDistance, 0, 0));
    struct Trojan {
        const char* name;
        double degrees;  // from Jupiter, positive ahead of it
        double distance; // from the Sun, in Jupiter's distances
        int colour;
    };
    const Trojan trojans[] = {
        {"Aquiles", 60.0, 1.0, Colour(255, 120, 120)},    {"Hector", 64.0, 1.005, Colour(255, 160, 120)},
        {"Agamenon", 55.0, 0.995, Colour(255, 200, 120)}, {"Patroclo", -60.0, 1.0, Colour(120, 200, 255)},
        {"Eneas", -65.0, 0.995, Colour(120, 160, 255)},   {"Priamo", -56.0, 1.005, Colour(160, 120, 255)},
    };
    for (const Trojan& trojan : trojans) {
        // Measured from the Sun, which is where the Lagrange points' triangle has its corner.
        const CVector3 offset = InPlane(trojan.distance * kDistance, trojan.degrees);
        add(trojan.name, 1.0e18, 1.0e5, trojan.colour, CVector3(-jupiterShare * kDistance, 0, 0) + offset);
    }
}

std::unique_ptr<CRuvo01Doc> CExampleScenarios::MakeCluster(int count, std::uint64_t seed,
                                                           std::string& error) {
    std::vector<CCelestialBody> stars;
    if (CClusterGenerator::Generate(count, seed, stars) != count) {
        error = "no se puede generar un cúmulo de " + std::to_string(count) + " cuerpos";
        return nullptr;
    }
    auto doc = std::make_unique<CRuvo01Doc>();
    doc->OnNewDocument();

    const double step = CClusterGenerator::RecommendedTimeStep(stars);
    const double metresPerPixel = CClusterGenerator::RecommendedDistanceScale(stars);
    // An arrow of 20 px for a star at the cluster's rms speed.
    double squares = 0.0;
    for (const CCelestialBody& star : stars) {
        const CVector3 v = star.GetVelocity();
        squares += v.GetX() * v.GetX() + v.GetY() * v.GetY() + v.GetZ() * v.GetZ();
    }
    const double rmsSpeed = std::sqrt(squares / count);
    // A single star at rest gives no scale: keep the new document's settings then.
    if (step > 0.0) {
        // A scale the document refuses leaves the new document's, as for a star at rest.
        static_cast<void>(doc->SetTimeStep(ReadableMeasure<CTimeMeasure>(step, kSeconds, kDays, false)));
    }
    if (metresPerPixel > 0.0) {
        static_cast<void>(doc->SetDistanceScale(
            ReadableMeasure<CDistanceMeasure>(metresPerPixel, kMetres, kAstronomicalUnits, true)));
    }
    if (rmsSpeed > 0.0) {
        static_cast<void>(doc->SetVelocityScale(
            ReadableMeasure<CVelocityMeasure>(rmsSpeed / 20.0, kMetresPerSecond, kKmPerSecond, true)));
    }
    for (CCelestialBody& star : stars) {
        star.SetId(-1); // the document hands out the ids
        if (doc->InsertBody(star) < 0) {
            error = "no se puede añadir la estrella " + std::string(star.GetNameText());
            return nullptr;
        }
    }
    return doc;
}

int CExampleScenarios::Save(CRuvo01Doc& doc, const std::string& path, std::string& error) {
    if (doc.SaveScenario(path) != 0) {
        // The document has already said why, through the message sink.
        error = doc.GetLastFileProblems().empty() ? "no se puede grabar el fichero " + path : std::string();
        return -1;
    }
    return 0;
}
