#include "sky/CSolarSystemEphemeris.h"

#include "core/CIntegrator.h"
#include "core/CReferenceFrame.h"
#include "document/CRuvo01Doc.h"

#include <erfa.h>
#include <erfam.h>

#include <charconv>
#include <cstddef>

namespace {

constexpr int Colour(int red, int green, int blue) {
    return red + 256 * green + 65536 * blue;
}

// GM in km^3/s^2 from the JPL planetary ephemeris DE430 (Folkner et al. 2014, IPN Progress
// Report 42-196, table 8). Each planet beyond the Earth carries the mass of its moons, as
// ERFA's positions are those of the planet's system.
constexpr double kSunGM = 132712440041.939400;
constexpr double kEarthGM = 398600.435436;
constexpr double kMoonGM = 4902.800066;

struct PlanetData {
    const char* name;
    double gm;     // km^3/s^2
    double radius; // m
    int colour;
};

// Radii and colours as the bundled solar-system example has them.
constexpr PlanetData kPlanets[CSolarSystemEphemeris::kPlanetCount] = {
    {"Mercurio", 22031.780000, 2439700, Colour(0, 255, 255)},
    {"Venus", 324858.592000, 6051800, Colour(0, 125, 255)},
    {"Tierra", kEarthGM, 6378140, Colour(0, 0, 255)},
    {"Marte", 42828.375214, 3397200, Colour(255, 0, 0)},
    {"Jupiter", 126712764.800000, 7.1492e7, Colour(188, 129, 92)},
    {"Saturno", 37940585.200000, 6.0268e7, Colour(72, 177, 28)},
    {"Urano", 5794548.600000, 2.5559e7, Colour(183, 98, 193)},
    {"Neptuno", 6836527.100580, 2.4746e7, Colour(170, 170, 200)},
};
constexpr int kEarth = 2;
constexpr double kSunRadius = 6.95e8;
constexpr int kSunColour = Colour(255, 255, 0);
constexpr double kMoonRadius = 1738000;
constexpr int kMoonColour = Colour(126, 126, 126);

// The span over which ERFA states the accuracy of its planetary model (eraPlan94: 1800-2050,
// no worse than 1.5 times that over 1000-3000); its Earth (eraEpv00) is still within a few
// hundred km at both ends. The Moon's model is compared only over 1950-2100.
constexpr int kFirstYear = 1000;
constexpr int kLastYear = 3000;
constexpr int kFirstMoonYear = 1950;
constexpr int kLastMoonYear = 2100;

struct PosVel {
    double p[3];
    double v[3];
};

PosVel FromErfa(const double pv[2][3]) {
    return {{pv[0][0], pv[0][1], pv[0][2]}, {pv[1][0], pv[1][1], pv[1][2]}};
}

PosVel Sum(const PosVel& a, const PosVel& b, double bFactor = 1.0) {
    PosVel out{};
    for (int i = 0; i < 3; ++i) {
        out.p[i] = a.p[i] + bFactor * b.p[i];
        out.v[i] = a.v[i] + bFactor * b.v[i];
    }
    return out;
}

double MassOf(double gmKm3) {
    return gmKm3 * 1.0e9 / CIntegrator::kG;
}

// From ERFA's equator of J2000 (au, au/day) to the program's axes on the ecliptic of J2000
// (m, m/s): the ecliptic's north becomes y, so the 2D view's x-z plane is the ecliptic and the
// planets turn in it as in the bundled example.
CCelestialBody MakeBody(const char* name, double gmKm3, double radius, int colour, const PosVel& equatorial) {
    static const auto rotation = [] {
        std::array<std::array<double, 3>, 3> rm{};
        double m[3][3];
        eraEcm06(ERFA_DJ00, 0.0, m);
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                rm[i][j] = m[i][j];
            }
        }
        return rm;
    }();
    double p[3] = {0, 0, 0};
    double v[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            p[i] += rotation[i][j] * equatorial.p[j];
            v[i] += rotation[i][j] * equatorial.v[j];
        }
    }
    constexpr double kMetresPerSecond = ERFA_DAU / ERFA_DAYSEC;
    CCelestialBody body;
    body.SetName(name);
    body.SetMass(MassOf(gmKm3)); // before the velocity, which works out the kinetic energy
    body.SetRadius(radius);
    body.SetColour(colour);
    body.SetPosition(p[0] * ERFA_DAU, p[2] * ERFA_DAU, p[1] * ERFA_DAU);
    body.SetVelocity(v[0] * kMetresPerSecond, v[2] * kMetresPerSecond, v[1] * kMetresPerSecond);
    return body;
}

bool Before(const CSolarSystemEphemeris::Date& a, int year, int month, int day) {
    if (a.year != year) {
        return a.year < year;
    }
    if (a.month != month) {
        return a.month < month;
    }
    return a.day < day;
}

bool ParseField(const std::string& text, std::size_t at, std::size_t digits, int& out) {
    if (at + digits > text.size()) {
        return false;
    }
    for (std::size_t i = at; i < at + digits; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
    }
    const auto result = std::from_chars(text.data() + at, text.data() + at + digits, out);
    return result.ec == std::errc();
}

} // namespace

const char* CSolarSystemEphemeris::PlanetName(int index) {
    return index >= 0 && index < kPlanetCount ? kPlanets[index].name : "";
}

const char* CSolarSystemEphemeris::SunName() {
    return "Sol";
}

const char* CSolarSystemEphemeris::MoonName() {
    return "Luna";
}

int CSolarSystemEphemeris::CheckDate(const Date& date, const Choice& choice, std::string& error) {
    double jd0 = 0.0;
    double jd = 0.0;
    if (date.hour < 0 || date.hour > 23 || date.minute < 0 || date.minute > 59 ||
        eraCal2jd(date.year, date.month, date.day, &jd0, &jd) != 0) {
        error = "La fecha no existe.";
        return -1;
    }
    const bool afterLast =
        !Before(date, kLastYear, 1, 1) &&
        (date.year > kLastYear || date.month > 1 || date.day > 1 || date.hour > 0 || date.minute > 0);
    if (date.year < kFirstYear || afterLast) {
        error = "La fecha debe estar entre " + std::to_string(kFirstYear) + " y " +
                std::to_string(kLastYear) + ".";
        return -1;
    }
    const bool moon = choice.moon && choice.planets[kEarth];
    if (moon && (date.year < kFirstMoonYear || date.year > kLastMoonYear)) {
        error = "La posición de la Luna solo se conoce con precisión entre " +
                std::to_string(kFirstMoonYear) + " y " + std::to_string(kLastMoonYear) +
                ": elija otra fecha o quite la Luna.";
        return -1;
    }
    return 0;
}

int CSolarSystemEphemeris::TerrestrialTime(const Date& date, double& tt1, double& tt2, std::string& error) {
    double utc1 = 0.0;
    double utc2 = 0.0;
    double tai1 = 0.0;
    double tai2 = 0.0;
    // A positive status only warns that leap seconds are not known for the year (before 1960
    // or years ahead): ERFA then uses what it has, which is all anyone can.
    if (eraDtf2d("UTC", date.year, date.month, date.day, date.hour, date.minute, 0.0, &utc1, &utc2) < 0 ||
        eraUtctai(utc1, utc2, &tai1, &tai2) < 0 || eraTaitt(tai1, tai2, &tt1, &tt2) < 0) {
        error = "La fecha no existe.";
        return -1;
    }
    return 0;
}

int CSolarSystemEphemeris::BodiesAt(const Date& date, const Choice& choice, std::vector<CCelestialBody>& out,
                                    std::string& error) {
    out.clear();
    double tt1 = 0.0;
    double tt2 = 0.0;
    if (CheckDate(date, choice, error) != 0 || TerrestrialTime(date, tt1, tt2, error) != 0) {
        return -1;
    }
    BodiesAtTerrestrialTime(tt1, tt2, choice, out);
    return 0;
}

void CSolarSystemEphemeris::BodiesAtTerrestrialTime(double tt1, double tt2, const Choice& choice,
                                                    std::vector<CCelestialBody>& out) {
    out.clear();
    // The models take TDB, which stays within 2 ms of TT: far below their accuracy.
    double heliocentric[2][3];
    double barycentric[2][3];
    (void)eraEpv00(tt1, tt2, heliocentric, barycentric);
    const PosVel earth = FromErfa(barycentric);
    const PosVel sun = Sum(earth, FromErfa(heliocentric), -1.0);
    out.push_back(MakeBody(SunName(), kSunGM, kSunRadius, kSunColour, sun));

    const bool moon = choice.moon && choice.planets[kEarth];
    double lunar[2][3];
    eraMoon98(tt1, tt2, lunar);
    const PosVel geocentricMoon = FromErfa(lunar);
    for (int i = 0; i < kPlanetCount; ++i) {
        if (!choice.planets[i]) {
            continue;
        }
        const PlanetData& planet = kPlanets[i];
        if (i == kEarth) {
            if (moon) {
                out.push_back(MakeBody(planet.name, planet.gm, planet.radius, planet.colour, earth));
            } else {
                const double share = kMoonGM / (kEarthGM + kMoonGM);
                out.push_back(MakeBody(planet.name, kEarthGM + kMoonGM, planet.radius, planet.colour,
                                       Sum(earth, geocentricMoon, share)));
            }
            continue;
        }
        double pv[2][3];
        (void)eraPlan94(tt1, tt2, i + 1, pv); // the date is checked; ERFA numbers the planets from 1
        out.push_back(MakeBody(planet.name, planet.gm, planet.radius, planet.colour, Sum(sun, FromErfa(pv))));
    }
    if (moon) {
        out.push_back(MakeBody(MoonName(), kMoonGM, kMoonRadius, kMoonColour, Sum(earth, geocentricMoon)));
    }
}

int CSolarSystemEphemeris::FillDocument(CRuvo01Doc& doc, const Date& date, const Choice& choice,
                                        std::string& error) {
    std::vector<CCelestialBody> bodies;
    if (BodiesAt(date, choice, bodies, error) != 0) {
        return -1;
    }
    CTimeMeasure step;
    step.SetUnit(CTimeMeasure::kHours);
    step.SetValue(1.0);
    // Mars's aphelion (1.67 au) at 0.007 au per pixel is 238 px from the origin, which the 2D view
    // draws 250 px from its left edge: the inner planets fill the view.
    CDistanceMeasure distance;
    distance.SetUnit(CDistanceMeasure::kAstronomicalUnits);
    distance.SetValue(0.007);
    CVelocityMeasure velocity;
    velocity.SetUnit(CVelocityMeasure::kKmPerSecond);
    velocity.SetValue(1.0);
    // Usable constants.
    static_cast<void>(doc.SetTimeStep(step));
    static_cast<void>(doc.SetDistanceScale(distance));
    static_cast<void>(doc.SetVelocityScale(velocity));
    for (CCelestialBody& body : bodies) {
        if (doc.InsertBody(body) < 0) {
            error = "Cuerpo no insertado.";
            return -1;
        }
    }
    doc.SetReferenceFrame(static_cast<int>(CReferenceFrame::Mode::kCentreOfMass), -1); // "Centro de masas"
    return 0;
}

int CSolarSystemEphemeris::ParseDate(const std::string& text, Date& out) {
    Date date;
    date.hour = 0;
    date.minute = 0;
    if (text.size() != 10 && text.size() != 16) {
        return -1;
    }
    if (!ParseField(text, 0, 4, date.year) || text[4] != '-' || !ParseField(text, 5, 2, date.month) ||
        text[7] != '-' || !ParseField(text, 8, 2, date.day)) {
        return -1;
    }
    if (text.size() == 16 && (text[10] != 'T' || !ParseField(text, 11, 2, date.hour) || text[13] != ':' ||
                              !ParseField(text, 14, 2, date.minute))) {
        return -1;
    }
    out = date;
    return 0;
}
