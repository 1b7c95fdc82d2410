#pragma once

#include "core/CMessageSink.h"

#include <mutex>
#include <string>
#include <vector>

// Installs itself for its lifetime and records every message; questions get scripted answers.
class RecordingSink : public CMessageSink {
public:
    RecordingSink() { m_previous = CMessageSink::Install(this); }
    ~RecordingSink() override { CMessageSink::Install(m_previous); }
    RecordingSink(const RecordingSink&) = delete;
    RecordingSink& operator=(const RecordingSink&) = delete;

    void OnMessage(const std::string& text) override {
        std::lock_guard guard(m_lock);
        m_messages.push_back(text);
    }
    int OnAskYesNo(const std::string& text) override {
        std::lock_guard guard(m_lock);
        m_questions.push_back(text);
        return m_answer;
    }
    int OnAskYesNoCancel(const std::string& text) override {
        std::lock_guard guard(m_lock);
        m_questions.push_back(text);
        return m_answer;
    }

    void SetAnswer(int answer) {
        std::lock_guard guard(m_lock);
        m_answer = answer;
    }
    std::vector<std::string> Messages() const {
        std::lock_guard guard(m_lock);
        return m_messages;
    }
    std::vector<std::string> Questions() const {
        std::lock_guard guard(m_lock);
        return m_questions;
    }
    void Clear() {
        std::lock_guard guard(m_lock);
        m_messages.clear();
        m_questions.clear();
    }

private:
    mutable std::mutex m_lock;
    std::vector<std::string> m_messages;
    std::vector<std::string> m_questions;
    int m_answer = CMessageSink::kNo;
    CMessageSink* m_previous = nullptr;
};
