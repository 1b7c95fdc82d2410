#pragma once

#include "core/CMessageSink.h"

#include <QObject>

#include <deque>
#include <mutex>
#include <string>

class QWidget;

// The application's message sink: a message box with the text, on the user-interface thread.
// A message from a worker thread never waits for the user: it is queued to the user-interface
// thread and the call returns at once; a text that is already waiting (or showing) there is not
// queued again, so a fault repeated at every state shows once. Questions are asked on the
// user-interface thread only. Created and destroyed on the user-interface thread.
class CQtMessageSink : public QObject, public CMessageSink {
    Q_OBJECT
public:
    static constexpr const char* kTitle = "ruvo01";

    explicit CQtMessageSink(QObject* parent = nullptr);
    ~CQtMessageSink() override;

    void OnMessage(const std::string& text) override;       // any thread
    int OnAskYesNo(const std::string& text) override;       // user-interface thread: kYes or kNo
    int OnAskYesNoCancel(const std::string& text) override; // user-interface thread

    // Texts queued by the workers and not yet dismissed (any thread).
    int GetWaitingCount() const;

private:
    // User-interface thread: shows the queued texts one after the other.
    void ShowWaiting();
    static void ShowBox(const std::string& text);
    bool IsUserInterfaceThread() const;

    mutable std::mutex m_lock;
    std::deque<std::string> m_waiting; // oldest first; a text leaves when its box is dismissed
    bool m_flushPosted = false;        // a ShowWaiting call is queued or running
};
