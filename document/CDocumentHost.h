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
    virtual bool ChooseOpenPath(std::string& path) = 0;
    virtual bool ChooseSavePath(std::string& path) = 0;
    // Stop a run in progress and wait for its threads (before the scenario is replaced or saved).
    // Called by every file command, also when no run is going or paused: then it changes nothing.
    virtual void StopRun() = 0;
    // The title or the modified state changed.
    virtual void TitleChanged() {}
};
