/*
 * Routes messages and questions to one process-wide sink held in an atomic pointer, or to standard
 * error while that pointer is null.
 */
#include "core/CMessageSink.h"

#include <atomic>
#include <cstdio>

namespace {
std::atomic<CMessageSink*> g_sink{nullptr};
}

CMessageSink* CMessageSink::Install(CMessageSink* sink) {
    return g_sink.exchange(sink);
}

CMessageSink* CMessageSink::Installed() {
    return g_sink.load();
}

void CMessageSink::ShowMessage(const std::string& text) {
    // One load serves both the test and the call, so a concurrent Install cannot turn the pointer
    // null in between.
    if (CMessageSink* sink = g_sink.load()) {
        sink->OnMessage(text);
    } else {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
}

int CMessageSink::AskYesNo(const std::string& text) {
    if (CMessageSink* sink = g_sink.load()) {
        return sink->OnAskYesNo(text);
    }
    std::fprintf(stderr, "%s\n", text.c_str());
    return kNo;
}

int CMessageSink::AskYesNoCancel(const std::string& text) {
    if (CMessageSink* sink = g_sink.load()) {
        return sink->OnAskYesNoCancel(text);
    }
    std::fprintf(stderr, "%s\n", text.c_str());
    // With nobody to ask, this returns kNo, not kCancel.
    return kNo;
}
