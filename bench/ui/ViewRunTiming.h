#pragma once

#include "core/CBodyList.h"
#include "core/CStateBuffer.h"
#include "document/CRuvo01Doc.h"
#include "views/CRuvo01View.h"

#include <QApplication>
#include <QEventLoop>
#include <QMetaObject>

#include <chrono>
#include <thread>

namespace bench {

// One run of steps steps on a compute thread of doc's engine. With a view, a display thread runs
// its display loop, drawing every state, and this (the user-interface) thread paints the pictures
// it publishes; without one, a consumer only takes the states, which measures the compute rate
// the display has to keep up with. Seconds from start to the end of the display side.
inline double TimedViewRun(CRuvo01Doc& doc, CRuvo01View* view, long long steps) {
    CSimulation& engine = doc.GetSimulation();
    CStateBuffer& buffer = doc.GetStateBuffer();
    buffer.ClearAbort();
    engine.SetStepBudget(steps);
    QEventLoop loop;
    const auto finish = [&loop] {
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    };
    const auto start = std::chrono::steady_clock::now();
    std::thread display([&] {
        if (view) {
            view->DisplayLoop(buffer);
        } else {
            CBodyList state;
            while (buffer.Get(state) == 0 && state.GetTime() >= 0.0) {
            }
        }
        finish();
    });
    std::thread compute([&] { engine.Run(buffer); });
    loop.exec();
    compute.join();
    display.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    QApplication::processEvents();
    return seconds;
}

} // namespace bench
