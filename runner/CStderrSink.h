#pragma once

#include "core/CMessageSink.h"

#include <mutex>
#include <string>
#include <vector>

// The runner's message sink: every message of the core and the document goes to standard
// error, prefixed with the program name, and is counted so the runner can tell whether loading
// a scenario complained. While holding, messages are kept back instead, for the runner to print
// with the file and line they belong to. Questions answer "no": nobody is there to ask.
// Installs itself for its lifetime. Any thread.
class CStderrSink : public CMessageSink {
public:
    CStderrSink();
    ~CStderrSink() override;
    CStderrSink(const CStderrSink&) = delete;
    CStderrSink& operator=(const CStderrSink&) = delete;

    void OnMessage(const std::string& text) override;
    int OnAskYesNo(const std::string& text) override;
    int OnAskYesNoCancel(const std::string& text) override;

    void SetHolding(bool holding);
    // The messages kept back since holding began; they are forgotten here.
    std::vector<std::string> TakeHeld();
    int GetMessageCount() const;

private:
    mutable std::mutex m_lock;
    bool m_holding = false;
    std::vector<std::string> m_held;
    int m_count = 0;
    CMessageSink* m_previous = nullptr;
};
