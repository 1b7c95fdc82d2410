#pragma once

#include "shell/CCommandTable.h"

#include <map>

class CRuvo01Doc;
class CRuvo01View;
class CStatusPanes;
class QAction;
class QObject;

// The "Opciones" toggles (trail, names, merging on contact) and the run's pace of
// "Simulación → Velocidad": each reads its checked action and hands the choice to the document
// or the engine. User-interface thread only.
class COptionsCommands {
public:
    // The actions are the frame's, made before any command is chosen.
    COptionsCommands(CRuvo01Doc& doc, const std::map<CCommandId, QAction*>& actions, CStatusPanes& status);
    COptionsCommands(const COptionsCommands&) = delete;
    COptionsCommands& operator=(const COptionsCommands&) = delete;

    void OnTrail();
    // view: the simulation view the main pane shows, or null.
    void OnNames(CRuvo01View* view);
    void OnMergeOnContact();
    void BeforeOptionsMenu();
    // Puts the speed settings' actions in one group owned by parent.
    void GroupSpeeds(QObject* parent);
    // The pace of the runs, now and from now on: one of CCommandTable::Speeds (0 = "Máxima"),
    // checked in "Velocidad" and shown in the status bar.
    void SetStepRate(double stepsPerSecond);
    // One setting of "Velocidad" faster (steps > 0) or slower, held at either end.
    void ChangeSpeed(int steps);

private:
    CRuvo01Doc& m_doc;
    const std::map<CCommandId, QAction*>& m_actions;
    CStatusPanes& m_status;
};
