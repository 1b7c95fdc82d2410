#include "shell/COptionsCommands.h"

#include "core/CSimulation.h"
#include "document/CRuvo01Doc.h"
#include "shell/CStatusPanes.h"
#include "views/CRuvo01View.h"

#include <QAction>
#include <QActionGroup>

#include <algorithm>

COptionsCommands::COptionsCommands(CRuvo01Doc& doc, const std::map<CCommandId, QAction*>& actions,
                                   CStatusPanes& status)
    : m_doc(doc), m_actions(actions), m_status(status) {}

void COptionsCommands::OnTrail() {
    m_doc.GetEditor().SetTrailForAll(m_actions.at(CCommandId::OptionsTrail)->isChecked() ? 1 : 0);
}

void COptionsCommands::OnNames(CRuvo01View* view) {
    m_doc.SetNamesOption(m_actions.at(CCommandId::OptionsNames)->isChecked() ? 1 : 0);
    // During a run the next drawn state shows the change.
    if (view) {
        view->update();
    }
}

void COptionsCommands::OnMergeOnContact() {
    m_doc.SetMergeOnContact(m_actions.at(CCommandId::OptionsMergeOnContact)->isChecked());
}

void COptionsCommands::BeforeOptionsMenu() {
    // The global option wins over trails set body by body.
    if (m_doc.GetBodyCount() > 0) {
        m_doc.SetTrailForAll(m_doc.GetTrailOption());
    }
}

void COptionsCommands::GroupSpeeds(QObject* parent) {
    // One of the settings is checked at any time, as the engine's pace is one of them.
    auto* speeds = new QActionGroup(parent);
    for (const CCommandTable::Speed& speed : CCommandTable::Speeds()) {
        speeds->addAction(m_actions.at(speed.id));
    }
}

namespace {

// The place of a pace among the menu's settings; one the menu does not offer is none of them,
// and counts as the first: as fast as the run can go.
std::size_t SpeedIndex(double stepsPerSecond) {
    const std::vector<CCommandTable::Speed>& speeds = CCommandTable::Speeds();
    const auto found = std::find_if(speeds.begin(), speeds.end(), [stepsPerSecond](const auto& speed) {
        return speed.stepsPerSecond == stepsPerSecond;
    });
    return found != speeds.end() ? static_cast<std::size_t>(found - speeds.begin()) : 0;
}

} // namespace

void COptionsCommands::SetStepRate(double stepsPerSecond) {
    const CCommandTable::Speed& speed = CCommandTable::Speeds()[SpeedIndex(stepsPerSecond)];
    m_doc.GetSimulation().SetStepRate(speed.stepsPerSecond);
    m_actions.at(speed.id)->setChecked(true);
    m_status.ShowStepRate(speed.stepsPerSecond);
}

void COptionsCommands::ChangeSpeed(int steps) {
    const std::vector<CCommandTable::Speed>& speeds = CCommandTable::Speeds();
    const int current = static_cast<int>(SpeedIndex(m_doc.GetSimulation().GetStepRate()));
    // Fastest first: faster is towards the front.
    const int next = std::clamp(current - steps, 0, static_cast<int>(speeds.size()) - 1);
    SetStepRate(speeds[static_cast<std::size_t>(next)].stepsPerSecond);
}
