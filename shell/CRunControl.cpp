#include "shell/CRunControl.h"

#include "core/CSimulation.h"
#include "core/CStateBuffer.h"
#include "document/CRuvo01Doc.h"
#include "views/CRuvo01View.h"

#include <QApplication>
#include <QSettings>
#include <QVariant>

#include <algorithm>
#include <thread>

CRunControl::CRunControl(CRuvo01Doc& doc) : m_doc(doc) {}

bool CRunControl::IsActive() const {
    return m_threads.IsActive();
}

void CRunControl::Start(CRuvo01View* view) {
    CStateBuffer& buffer = m_doc.GetStateBuffer();
    CSimulation& engine = m_doc.GetSimulation();
    buffer.ClearAbort();
    // A run ended by an abort may have left its end marker in the ring, which would end the
    // new display loop at once; no thread runs now, so the ring can be emptied from here.
    buffer.Reset();
    engine.SetThreadCount(GetComputeThreadSetting());
    const unsigned generation = ++m_generation;
    m_displayFinished = connect(
        view, &CRuvo01View::displayLoopFinished, this,
        [this, generation] { OnDisplayLoopFinished(generation); }, Qt::QueuedConnection);
    // From here a stop or pause belongs to this run, however long its thread takes to start.
    engine.PrepareRun();
    // A run starts only once the last one's threads are joined.
    static_cast<void>(m_threads.Start([view, &buffer] { view->DisplayLoop(buffer); },
                                      [&engine, &buffer] { engine.Run(buffer); }));
}

void CRunControl::WaitAndJoin() {
    if (m_threads.WaitAndJoin(m_doc.GetStateBuffer(), m_waitTimeout) == 1) {
        ++m_abortedRuns;
    }
}

void CRunControl::WaitForThreads() {
    if (!m_threads.IsActive()) {
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    WaitAndJoin();
    QApplication::restoreOverrideCursor();
    disconnect(m_displayFinished);
}

void CRunControl::StopBeforeTeardown() {
    if (m_threads.IsActive()) {
        m_doc.RequestStop();
        WaitAndJoin();
    }
    disconnect(m_displayFinished);
}

void CRunControl::SetWaitTimeout(int milliseconds) {
    m_waitTimeout = milliseconds;
}

int CRunControl::GetAbortedRunCount() const {
    return m_abortedRuns;
}

int CRunControl::GetComputeThreadSetting() {
    const QSettings settings;
    const QVariant value = settings.value(QStringLiteral("Settings/ComputeThreads"));
    bool isNumber = false;
    const int threads = value.toInt(&isNumber);
    if (value.isValid() && isNumber) {
        return std::max(threads, 0);
    }
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return cores > 0 ? std::max(1, cores - 4) : 0;
}

void CRunControl::OnDisplayLoopFinished(unsigned generation) {
    // Stop and pause join the threads themselves; what arrives after them is stale.
    if (generation != m_generation || !m_threads.IsActive()) {
        return;
    }
    emit endedByItself();
}
