#include "graphs/CGraphicRotationView.h"

#include "core/CRunRecord.h"
#include "graphs/CGraphWnd.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include <cmath>
#include <limits>

CGraphicRotationView::CGraphicRotationView(CRuvo01Doc* doc, QWidget* parent)
    : CGraphicView(doc, kTemplateId, 474, 276, kMaxBodies, parent) {
    setObjectName(QStringLiteral("CGraphicRotationView"));
    AddGroup(1064, QStringLiteral("Gráfica de la velocidad Angular"), 7, 7, 451, 132);
    AddGroup(1063, QStringLiteral("Gráfica de la aceleración Angular"), 7, 148, 451, 107);
    CGraphWnd* upper = AddPlotArea(kUpperPlot, 101, 19, 287, 83);
    AddLabel(-1, QStringLiteral("Velocidad\nAngular"), 13, 22, 38, 18);
    AddLabel(-1, QStringLiteral("Escala Veloc. Angular"), 13, 44, 70, 8);
    QLineEdit* upperScale = AddEdit(kUpperScale, 13, 55, 40, 12);
    SetGenerateButton(AddButton(kGenerate, QStringLiteral("Generar"), 13, 78, 40, 12));
    QScrollBar* upperBar = AddBar(kUpperBar, Qt::Vertical, 90, 19, 8, 83);
    SetHorizontalBar(AddBar(kHorizontalBar, Qt::Horizontal, 101, 106, 287, 8));
    AddLabel(1035, QStringLiteral("EscalaX"), 260, 120, 27, 8);
    // Typed values are kept by the field but never reach the plots.
    AddXScaleEdit(295, 118, 40, 12, true);
    AddTimeCombo(kTimeUnit, 340, 116, 48);
    AddLabel(1051, QStringLiteral("Objectos"), 405, 46, 29, 8);
    AddBodyList(kBodyList, 391, 56, 59, 45);
    CGraphWnd* lower = AddPlotArea(kLowerPlot, 101, 161, 287, 83);
    AddLabel(1066, QStringLiteral("Aceleración\nAngular"), 15, 162, 47, 16);
    AddLabel(1067, QStringLiteral("Escala Acel. Angular"), 13, 180, 66, 11);
    QLineEdit* lowerScale = AddEdit(kLowerScale, 13, 191, 40, 12);
    QScrollBar* lowerBar = AddBar(kLowerBar, Qt::Vertical, 90, 161, 8, 83);
    // Each under its scale's column: beside the fields there is no room.
    QPushButton* upperFit = AddButton(kFitButton, QString::fromUtf8(kFitText), 13, 94, 40, 12);
    QPushButton* lowerFit = AddButton(kSecondFitButton, QString::fromUtf8(kFitText), 13, 207, 40, 12);
    AddPlot(upper, upperBar, upperScale, QString(), upperFit,
            QStringLiteral("Gráfica de la velocidad Angular"));
    AddPlot(lower, lowerBar, lowerScale, QString(), lowerFit,
            QStringLiteral("Gráfica de la aceleración Angular"));

    AddTwoPlotRules({.upperGroup = 1064,
                     .upperPlot = kUpperPlot,
                     .upperBar = kUpperBar,
                     .lowerGroup = 1063,
                     .lowerPlot = kLowerPlot,
                     .corner = {1035, kXScale, kTimeUnit, 1051, kBodyList},
                     .lowerColumn = {1066, 1067, kLowerScale, kLowerBar, kSecondFitButton}});
    FinishSetUp();
}

std::vector<CGraphicView::Quantity> CGraphicRotationView::Quantities() const {
    return {{0, QStringLiteral("velocidad angular (rad/s)")},
            {1, QStringLiteral("aceleración angular (rad/s2)")}};
}

int CGraphicRotationView::SlotOf(int body, int) const {
    return body;
}

void CGraphicRotationView::Evaluate(const double* values, double, double* out) const {
    constexpr double kGap = std::numeric_limits<double>::quiet_NaN();
    const double* r = values + CRunRecord::kPosition;
    const double* v = values + CRunRecord::kVelocity;
    const double* a = values + CRunRecord::kAcceleration;
    const double distance = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
    const double speed = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // At the origin no angle is defined: a gap rather than 0/0 spread into the scale.
    out[0] = distance > 0.0 ? speed / distance : kGap;
    if (distance > 0.0 && speed > 0.0) {
        const double va = v[0] * a[0] + v[1] * a[1] + v[2] * a[2];
        const double rv = r[0] * v[0] + r[1] * v[1] + r[2] * v[2];
        out[1] = va / (speed * distance) - speed * rv / (distance * distance * distance);
    } else {
        out[1] = kGap;
    }
}

void CGraphicRotationView::RaiseScale(int quantity, const std::vector<double>& series, double& scale) const {
    // The rate of change goes both ways; the angular velocity never below 0.
    const double extreme = quantity == 0 ? Largest(series) : LargestMagnitude(series);
    if (scale < extreme) {
        scale = extreme;
    }
}
