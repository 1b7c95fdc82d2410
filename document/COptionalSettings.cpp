#include "document/COptionalSettings.h"

#include "document/CRuvo01Doc.h"

#include <algorithm>

const std::vector<COptionalSettings::Setting>& COptionalSettings::All() {
    using Choice = CSimulation::IntegratorChoice;
    // The integrator's values are those of ruvo-run's --integrator.
    static const std::vector<Setting> settings = {
        {"integrador", "rk4",
         [](const CRuvo01Doc& doc) -> std::string {
             return doc.GetIntegratorChoice() == Choice::kGaussRadau15 ? "radau" : "rk4";
         },
         [](CRuvo01Doc& doc, const std::string& value) {
             if (value != "rk4" && value != "radau") {
                 return -1;
             }
             return doc.SetIntegratorChoice(value == "radau" ? Choice::kGaussRadau15 : Choice::kRungeKutta4);
         }},
        {"fusionar", "no",
         [](const CRuvo01Doc& doc) -> std::string { return doc.GetMergeOnContact() ? "si" : "no"; },
         [](CRuvo01Doc& doc, const std::string& value) {
             if (value != "si" && value != "no") {
                 return -1;
             }
             doc.SetMergeOnContact(value == "si");
             return 0;
         }},
    };
    return settings;
}

std::string COptionalSettings::Get(const CRuvo01Doc& doc, const std::string& key) {
    for (const Setting& setting : All()) {
        if (key == setting.key) {
            return setting.get(doc);
        }
    }
    return {};
}

void COptionalSettings::Apply(CRuvo01Doc& doc, const std::vector<CScenarioFile::OptionalSetting>& read) {
    for (const Setting& setting : All()) {
        // A key the file gives twice counts as given last; a key this document does not keep is
        // a newer program's, and passed over.
        const auto found =
            std::find_if(read.rbegin(), read.rend(),
                         [&](const CScenarioFile::OptionalSetting& s) { return s.key == setting.key; });
        if (found == read.rend() || setting.set(doc, found->value) != 0) {
            // The default is always taken: a file is read only while no run is in progress.
            (void)setting.set(doc, setting.defaultValue);
        }
    }
}

std::vector<CScenarioFile::OptionalSetting> COptionalSettings::ToWrite(const CRuvo01Doc& doc) {
    std::vector<CScenarioFile::OptionalSetting> lines;
    for (const Setting& setting : All()) {
        std::string value = setting.get(doc);
        if (value != setting.defaultValue) {
            lines.push_back({setting.key, std::move(value)});
        }
    }
    return lines;
}
