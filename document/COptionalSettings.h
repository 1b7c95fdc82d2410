#pragma once

#include "document/CScenarioFile.h"

#include <string>
#include <vector>

class CRuvo01Doc;

// The scenario's settings that older files do not hold. Each is one "clave=valor" line after the
// bodies, written only when it differs from its default, so a file with every one at its default
// is byte for byte what it always was, and an older reader, which stops after the bodies, still
// reads the rest. A file read sets each to the file's value, or to its default when the file has
// none (or one it does not take); "&Nuevo" keeps them, as it keeps the time step. Adding one is
// one entry in All(). User-interface thread only.
class COptionalSettings {
public:
    struct Setting {
        const char* key;          // "integrador"
        const char* defaultValue; // what a file without the line means
        std::string (*get)(const CRuvo01Doc& doc);
        int (*set)(CRuvo01Doc& doc, const std::string& value); // 0, or -1 for a value it does not take
    };
    static const std::vector<Setting>& All();
    // The value a save would now write for key (its default when it is at its default), or empty
    // for a key the document does not keep.
    static std::string Get(const CRuvo01Doc& doc, const std::string& key);
    // Every setting as read (its default when the file lacks it or has no value it takes).
    static void Apply(CRuvo01Doc& doc, const std::vector<CScenarioFile::OptionalSetting>& read);
    // The lines a save writes: the settings that differ from their defaults, in the order of All().
    static std::vector<CScenarioFile::OptionalSetting> ToWrite(const CRuvo01Doc& doc);
};
