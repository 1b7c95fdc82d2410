#include "graphs/CGraphicTranslationView.h"

#include "core/CRunRecord.h"
#include "core/CVector3.h"
#include "graphs/CGraphWnd.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

CGraphicTranslationView::CGraphicTranslationView(CRuvo01Doc* doc, QWidget* parent)
    : CGraphicView(doc, kTemplateId, 500, 372, kMaxBodies, parent) {
    setObjectName(QStringLiteral("CGraphicTranslationView"));
    AddGroup(1069, QStringLiteral("Gráfica de la velocidad"), 7, 14, 478, 180);
    AddGroup(1076, QStringLiteral("Gráfica de la aceleración"), 7, 212, 478, 145);
    CGraphWnd* velocity = AddPlotArea(kVelocityPlot, 93, 30, 295, 117);
    AddLabel(-1, QStringLiteral("Escala Velocidad"), 17, 35, 56, 8);
    QLineEdit* velocityScale = AddEdit(kVelocityScale, 17, 46, 56, 12);
    SetGenerateButton(AddButton(kGenerate, QStringLiteral("Generar"), 17, 70, 50, 12));
    QScrollBar* velocityBar = AddBar(kVelocityBar, Qt::Vertical, 81, 30, 8, 117);
    SetHorizontalBar(AddBar(kHorizontalBar, Qt::Horizontal, 93, 157, 295, 8));
    AddLabel(1071, QStringLiteral("Tiempo"), 318, 174, 24, 8);
    AddXScaleEdit(348, 172, 40, 12, false);
    AddTimeCombo(kTimeUnit, 392, 172, 48);
    AddLabel(1072, QStringLiteral("Objectos"), 401, 34, 29, 8);
    AddBodyList(kBodyList, 392, 102, 82, 45);
    CGraphWnd* acceleration = AddPlotArea(kAccelerationPlot, 93, 228, 295, 104);
    QScrollBar* accelerationBar = AddBar(kAccelerationBar, Qt::Vertical, 82, 228, 8, 104);
    AddLabel(1074, QStringLiteral("Escala Aceleración"), 15, 303, 62, 8);
    QLineEdit* accelerationScale = AddEdit(kAccelerationScale, 15, 316, 55, 12);
    // Each under its scale's column: beside the fields there is no room.
    QPushButton* velocityFit = AddButton(kFitButton, QString::fromUtf8(kFitText), 17, 86, 50, 12);
    QPushButton* accelerationFit = AddButton(kSecondFitButton, QString::fromUtf8(kFitText), 15, 332, 50, 12);
    AddPlot(velocity, velocityBar, velocityScale, QStringLiteral("1"), velocityFit,
            QStringLiteral("Gráfica de la velocidad"));
    AddPlot(acceleration, accelerationBar, accelerationScale, QStringLiteral("1"), accelerationFit,
            QStringLiteral("Gráfica de la aceleración"));

    AddTwoPlotRules({.upperGroup = 1069,
                     .upperPlot = kVelocityPlot,
                     .upperBar = kVelocityBar,
                     .lowerGroup = 1076,
                     .lowerPlot = kAccelerationPlot,
                     .corner = {1071, kXScale, kTimeUnit, 1072, kBodyList},
                     .lowerColumn = {kAccelerationBar, 1074, kAccelerationScale, kSecondFitButton}});
    FinishSetUp();
}

std::vector<CGraphicView::Quantity> CGraphicTranslationView::Quantities() const {
    return {{0, QStringLiteral("velocidad (m/s)")}, {1, QStringLiteral("aceleración (m/s2)")}};
}

int CGraphicTranslationView::SlotOf(int body, int quantity) const {
    // One counter for both plots: a body's speed and acceleration take consecutive slots.
    return 2 * body + quantity;
}

void CGraphicTranslationView::Evaluate(const double* values, double, double* out) const {
    const double* v = values + CRunRecord::kVelocity;
    const double* a = values + CRunRecord::kAcceleration;
    out[0] = CVector3(v[0], v[1], v[2]).Length();
    out[1] = CVector3(a[0], a[1], a[2]).Length();
}

void CGraphicTranslationView::RaiseScale(int, const std::vector<double>& series, double& scale) const {
    const double largest = Largest(series);
    if (scale < largest) {
        scale = largest;
    }
}
