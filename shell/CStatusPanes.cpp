#include "shell/CStatusPanes.h"

#include "core/CSimulation.h"
#include "document/CRuvo01Doc.h"
#include "widgets/CNumberTextQt.h"

#include <QLabel>
#include <QStatusBar>

#include <cmath>

namespace {

constexpr int kPaneWidths[CStatusPanes::kPaneCount + 1] = {80, 50, 150, 100, 100, 130};

// Two decimals, as the data page shows the same numbers.
QString Fixed2(double value) {
    return CNumberTextQt::Fixed(value, 2);
}

} // namespace

const QString CStatusPanes::kRunningText = QStringLiteral("Simulando...");
const QString CStatusPanes::kPausedText = QStringLiteral("Pausa");
const QString CStatusPanes::kStoppedText = QStringLiteral("Parado");
const QString CStatusPanes::kDriftToolTip =
    QStringLiteral("Cambio relativo de la energía total desde el inicio; un valor grande indica un "
                   "incremento de tiempo demasiado grande");

void CStatusPanes::Create(QStatusBar* bar) {
    for (int i = 0; i <= kPaneDrift; ++i) {
        auto* pane = new QLabel(bar);
        pane->setObjectName(QStringLiteral("pane%1").arg(i));
        pane->setMinimumWidth(kPaneWidths[i]);
        // As wide as the pane's width says, and wider when the text needs it.
        pane->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        pane->setFrameStyle(i == kPaneBodyName ? QFrame::NoFrame : (QFrame::Panel | QFrame::Sunken));
        bar->addWidget(pane);
        m_panes[i] = pane;
    }
    m_panes[kPaneDrift]->setToolTip(kDriftToolTip);
    // Permanent, so a merge's text never covers the panes the run is read from.
    m_merge = new QLabel(bar);
    m_merge->setObjectName(QStringLiteral("mergePane"));
    m_merge->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_merge->hide();
    bar->addPermanentWidget(m_merge);
    m_speed = new QLabel(bar);
    m_speed->setObjectName(QStringLiteral("paneSpeed"));
    m_speed->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    bar->addPermanentWidget(m_speed);
    ShowStepRate(0.0);
    SetRunState(kStoppedText);
}

void CStatusPanes::ShowStepRate(double stepsPerSecond) {
    m_speed->setText(stepsPerSecond > 0.0
                         ? QStringLiteral("Velocidad: %1 pasos/s").arg(stepsPerSecond, 0, 'f', 0)
                         : QStringLiteral("Velocidad: máxima"));
    // As fast as the machine allows is how every run goes unless the user says otherwise: only a
    // chosen pace takes room beside the panes.
    m_speed->setVisible(stepsPerSecond > 0.0);
}

QLabel* CStatusPanes::GetSpeedPane() const {
    return m_speed;
}

void CStatusPanes::ShowMerge(const QString& text) {
    m_merge->setText(text);
    m_merge->setVisible(!text.isEmpty());
}

QString CStatusPanes::GetMergeText() const {
    return m_merge->text();
}

void CStatusPanes::SetRunState(const QString& text) {
    m_panes[kPaneRunState]->setText(text);
}

void CStatusPanes::ShowBodyAndFrame(CRuvo01Doc& doc) {
    CCelestialBody body;
    if (doc.GetActiveBodyCopy(body) == 0) {
        CVector3 position;
        doc.GetSimulation().AbsoluteToFramePosition(body.GetPosition(), position);
        const CDistanceMeasure scale = doc.GetDistanceScale();
        m_panes[kPaneBodyName]->setText(QString::fromUtf8(body.GetNameText()));
        m_panes[kPaneBodyPosition]->setText(QStringLiteral("%1 %2 %3 %4")
                                                .arg(Fixed2(scale.ConvertFromSI(position.GetX())),
                                                     Fixed2(scale.ConvertFromSI(position.GetY())),
                                                     Fixed2(scale.ConvertFromSI(position.GetZ())),
                                                     QString::fromUtf8(scale.GetUnitNameText())));
    } else {
        m_panes[kPaneBodyName]->clear();
        m_panes[kPaneBodyPosition]->clear();
    }
    m_panes[kPaneFrame]->setText(QString::fromStdString(doc.GetFrameLabel()));
}

void CStatusPanes::ShowTime(CRuvo01Doc& doc) {
    const CTimeMeasure unit = doc.GetTimeDisplayUnit();
    const double time = unit.ConvertFromSI(doc.GetSimulation().GetSimulatedTime());
    m_panes[kPaneTime]->setText(
        QStringLiteral("%1 %2").arg(Fixed2(time), QString::fromUtf8(unit.GetUnitNameText())));
}

QString CStatusPanes::DriftText(double drift) {
    QString figure = CNumberTextQt::Exponent(drift, 1);
    if (figure.startsWith(QLatin1Char('-'))) {
        figure.replace(0, 1, QChar(0x2212));
    }
    return QStringLiteral("ΔE/E₀ = ") + figure;
}

void CStatusPanes::ShowDrift(CRuvo01Doc& doc) {
    QLabel* pane = m_panes[kPaneDrift];
    double drift = 0.0;
    bool large = false;
    // Unrecorded, the engine's own figure from the energies each step computes anyway.
    if (m_drift.Update(doc.GetSimulation(), drift) == 0 || doc.GetSimulation().GetEnergyDrift(drift) == 0) {
        pane->setText(DriftText(drift));
        large = !(std::fabs(drift) <= kLargeDrift); // a drift that is no number is large too
    } else {
        pane->clear();
    }
    pane->setStyleSheet(large ? QStringLiteral("color: red;") : QString());
}

QLabel* CStatusPanes::GetPane(int pane) const {
    return pane >= 0 && pane <= kPaneDrift ? m_panes[pane] : nullptr;
}

QString CStatusPanes::GetText(int pane) const {
    QLabel* label = GetPane(pane);
    return label ? label->text() : QString();
}
