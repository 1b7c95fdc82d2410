#pragma once

#include "sky/CSolarSystemEphemeris.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CRuvo01Doc;

// The scenarios that ship with the program and the generated clusters, built in a document
// and written by its own scenario writer, so the files are exactly what a save would produce.
// Main thread (each call builds and drops its own document).
class CExampleScenarios {
public:
    // The names --example accepts.
    static std::vector<std::string> Names();

    // Built in memory first and written afterwards, so a caller knows when a file starts being
    // written. The named example, or a cluster of count stars from seed with a time step and
    // scales that show it: the document, or nullptr with the reason in error.
    static std::unique_ptr<CRuvo01Doc> MakeExample(const std::string& name, std::string& error);
    // The Sun, the planets and the Moon where they are at date (UTC), as the application's
    // "Sistema solar en una fecha..." makes them.
    static std::unique_ptr<CRuvo01Doc> MakeSolarSystemAt(const CSolarSystemEphemeris::Date& date,
                                                         std::string& error);
    // The names of Names() in one line, for messages.
    static std::string NameList();
    static std::unique_ptr<CRuvo01Doc> MakeCluster(int count, std::uint64_t seed, std::string& error);
    // Writes doc to path: 0; -1 with the reason in error, or an empty error when the document
    // has already said it.
    [[nodiscard]] static int Save(CRuvo01Doc& doc, const std::string& path, std::string& error);

private:
    static void FillSolarSystem(CRuvo01Doc& doc);
    static void FillEarthMoon(CRuvo01Doc& doc);
    static void FillFigureEight(CRuvo01Doc& doc);
    static void FillBinaryWithPlanet(CRuvo01Doc& doc);
    static void FillJupiterMoons(CRuvo01Doc& doc);
    static void FillComet(CRuvo01Doc& doc);
    static void FillTrojans(CRuvo01Doc& doc);
};
