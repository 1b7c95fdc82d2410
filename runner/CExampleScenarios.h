#pragma once

#include <cstdint>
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

    // Writes the named example to path: 0; -1 with the reason in error.
    static int WriteExample(const std::string& name, const std::string& path, std::string& error);
    // Writes a cluster of count stars from seed, with a time step and scales that show it.
    static int WriteCluster(int count, std::uint64_t seed, const std::string& path, std::string& error);

private:
    static void FillSolarSystem(CRuvo01Doc& doc);
    static void FillEarthMoon(CRuvo01Doc& doc);
    static int Save(CRuvo01Doc& doc, const std::string& path, std::string& error);
};
