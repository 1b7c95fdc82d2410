#pragma once

#include "document/CEnergyDrift.h"

#include <QString>

class CRuvo01Doc;
class QLabel;
class QStatusBar;

// The status bar's five fixed-width panes, left to right: the run state, the active body's name
// and its position in the frame, the frame's label and the simulated time, numbers with two
// decimals as the data page shows them; after them a sixth, the energy drift of the run
// (ΔE/E₀) from its records; at the right end, the last merge and the pace of the runs. The
// labels belong to the status bar. User-interface thread only.
class CStatusPanes {
public:
    static constexpr int kPaneRunState = 0;
    static constexpr int kPaneBodyName = 1;
    static constexpr int kPaneBodyPosition = 2;
    static constexpr int kPaneFrame = 3;
    static constexpr int kPaneTime = 4;
    static constexpr int kPaneCount = 5;
    // Beside the five, never among them.
    static constexpr int kPaneDrift = kPaneCount;
    // Above this |ΔE/E₀| the figure shows in red.
    static constexpr double kLargeDrift = 1e-6;

    static const QString kRunningText;
    static const QString kPausedText;
    static const QString kStoppedText;
    static const QString kDriftToolTip;

    // Adds the panes to bar, the run state "Parado".
    void Create(QStatusBar* bar);
    void SetRunState(const QString& text);
    // Panes 1 to 3 from the document: the active body (a copy, as a run owns the records) and
    // the frame.
    void ShowBodyAndFrame(CRuvo01Doc& doc);
    void ShowTime(CRuvo01Doc& doc); // pane 4
    // The drift pane: "ΔE/E₀ = <figure>" from the records of the run in progress or of the last
    // one (they stay until the next run or scenario), or else from the engine's figure for its
    // last step (CSimulation::GetEnergyDrift); empty when neither is known.
    void ShowDrift(CRuvo01Doc& doc);
    // The figure as the pane writes it: two significant digits, a true minus sign.
    static QString DriftText(double drift);
    // The last merge's text at the bar's right end, beside the panes; empty hides it.
    void ShowMerge(const QString& text);
    QString GetMergeText() const;
    // Steps per second, 0 for as fast as the machine allows.
    void ShowStepRate(double stepsPerSecond);
    QLabel* GetSpeedPane() const;
    // Null or empty for a pane out of range (0 to kPaneDrift).
    QLabel* GetPane(int pane) const;
    QString GetText(int pane) const;

private:
    QLabel* m_panes[kPaneCount + 1] = {};
    CEnergyDrift m_drift;
    QLabel* m_merge = nullptr;
    QLabel* m_speed = nullptr;
};
