#pragma once

#include "graphs/CGraphicView.h"

class QComboBox;

// The energy panel (template 134): the total, kinetic or potential energy of up to ten chosen
// bodies over the recorded run, in joules, one plot. User-interface thread only.
class CGraphicEnergyView : public CGraphicView {
    Q_OBJECT
public:
    static constexpr unsigned kTemplateId = 134;
    static constexpr int kPlot = 1021;
    static constexpr int kKind = 1022;
    static constexpr int kScale = 1048;
    static constexpr int kGenerate = 1053;
    static constexpr int kVerticalBar = 1054;
    static constexpr int kTimeUnit = 1011;
    static constexpr int kMaxBodies = 10;
    // Energy kinds, as the list offers them.
    static constexpr int kTotal = 0;
    static constexpr int kKinetic = 1;
    static constexpr int kPotential = 2;

    static constexpr const char* kNoRecordingMessage = "No se puede generar la gráfica,\nporque no se pulso "
                                                       "en el botón de\ngrabar en la barra de herramientas";

    // Builds the panel on doc's bodies, time step and recording as they are now.
    explicit CGraphicEnergyView(CRuvo01Doc* doc, QWidget* parent = nullptr);

    QComboBox* GetKindList() const { return m_kindList; }
    int GetKind() const { return m_kind; }

protected:
    std::vector<Quantity> Quantities() const override;
    int SlotOf(int body, int quantity) const override;
    void Evaluate(const double* values, double mass, double* out) const override;
    void RaiseScale(int quantity, const std::vector<double>& series, double& scale) const override;
    const char* EmptyHistoryMessage() const override { return kNoRecordingMessage; }
    void ReadControls() override;

private:
    QComboBox* m_kindList = nullptr;
    int m_kind = kKinetic;
};
