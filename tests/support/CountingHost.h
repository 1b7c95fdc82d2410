#pragma once

#include "document/CDocumentHost.h"

#include <string>

// A document host that counts the status-bar refreshes the document asks for, declines every
// file choice and has no run to stop.
class CountingHost : public CDocumentHost {
public:
    void RefreshStatusBar() override { ++refreshes; }
    bool ChooseOpenPath(std::string&) override { return false; }
    bool ChooseSavePath(std::string&) override { return false; }
    void StopRun() override {}
    int refreshes = 0;
};
