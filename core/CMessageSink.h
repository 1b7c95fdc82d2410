#pragma once

#include <string>

// Where the core and the document send the messages and questions a user must see.
// The application installs a sink that shows message boxes; tests install one that records;
// the headless runner prints to standard error. Without an installed sink, messages go to
// standard error and questions answer "no".
class CMessageSink {
public:
    static constexpr int kNo = 0;
    static constexpr int kYes = 1;
    static constexpr int kCancel = -1;

    virtual ~CMessageSink() = default;

    // Any thread. Must never block a worker thread: a sink may queue the text and return.
    virtual void OnMessage(const std::string& text) = 0;
    // User-interface thread only. Return kYes or kNo.
    virtual int OnAskYesNo(const std::string& text) = 0;
    // User-interface thread only. Return kYes, kNo or kCancel.
    virtual int OnAskYesNoCancel(const std::string& text) = 0;

    // Installs the process-wide sink (or none); the caller keeps ownership. Returns the previous one.
    static CMessageSink* Install(CMessageSink* sink);
    static CMessageSink* Installed();

    static void ShowMessage(const std::string& text);
    static int AskYesNo(const std::string& text);
    static int AskYesNoCancel(const std::string& text);
};
