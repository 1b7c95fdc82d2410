#pragma once

#include <string>

// What the document needs from the application above it. The application installs itself;
// tests install doubles. User-interface thread only.
class CDocumentHost {
public:
    virtual ~CDocumentHost() = default;
    // Refresh the main frame's status bar.
    virtual void RefreshStatusBar() = 0;
    // Ask for a file to open / to save to. false when the user cancelled.
    [[nodiscard]] virtual bool ChooseOpenPath(std::string& path) = 0;
    [[nodiscard]] virtual bool ChooseSavePath(std::string& path) = 0;
    // Stop a run in progress or a pause and wait for the threads, just before the scenario is
    // replaced ("&Nuevo", "&Abrir": after the unsaved-changes question and the dialog), and
    // before a body is inserted during a run. Saving never calls it. With no run going and no
    // pause it changes nothing.
    virtual void StopRun() = 0;
    // The title or the modified state changed.
    virtual void TitleChanged() {}
    // The scenario was replaced: a new one ("&Nuevo", the new-document routine) or a file read
    // (at the end of the reading, once the modified state is known). Edits from before no
    // longer apply.
    virtual void ScenarioReplaced() {}
};
