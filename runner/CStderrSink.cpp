#include "runner/CStderrSink.h"

#include <cstdio>

CStderrSink::CStderrSink() {
    m_previous = CMessageSink::Install(this);
}

CStderrSink::~CStderrSink() {
    CMessageSink::Install(m_previous);
}

void CStderrSink::OnMessage(const std::string& text) {
    std::lock_guard guard(m_lock);
    ++m_count;
    if (m_holding) {
        m_held.push_back(text);
        return;
    }
    std::fprintf(stderr, "ruvo-run: %s\n", text.c_str());
    std::fflush(stderr);
}

int CStderrSink::OnAskYesNo(const std::string& text) {
    OnMessage(text);
    return kNo;
}

int CStderrSink::OnAskYesNoCancel(const std::string& text) {
    OnMessage(text);
    return kNo;
}

void CStderrSink::SetHolding(bool holding) {
    std::lock_guard guard(m_lock);
    m_holding = holding;
}

std::vector<std::string> CStderrSink::TakeHeld() {
    std::lock_guard guard(m_lock);
    std::vector<std::string> held;
    held.swap(m_held);
    return held;
}

int CStderrSink::GetMessageCount() const {
    std::lock_guard guard(m_lock);
    return m_count;
}
