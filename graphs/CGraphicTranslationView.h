#pragma once

#include "graphs/CGraphicView.h"

// The translation panel (template 136): the speed (m/s, upper plot) and the magnitude of the
// acceleration (m/s², lower plot) of up to five chosen bodies over the recorded run. Body j
// takes slot 2j above and 2j + 1 below. User-interface thread only.
class CGraphicTranslationView : public CGraphicView {
    Q_OBJECT
public:
    static constexpr unsigned kTemplateId = 136;
    static constexpr int kVelocityPlot = 1035;
    static constexpr int kAccelerationPlot = 1036;
    static constexpr int kVelocityScale = 1070;
    static constexpr int kAccelerationScale = 1073;
    static constexpr int kGenerate = 1053;
    static constexpr int kVelocityBar = 1080;
    static constexpr int kAccelerationBar = 1079;
    static constexpr int kTimeUnit = 1048;
    static constexpr int kMaxBodies = 5;

    static constexpr const char* kNoRecordingMessage =
        "No hay ningún dato de la simulación grabado.\nPulse el boton grabar y luego ejecute la simulación.";

    explicit CGraphicTranslationView(CRuvo01Doc* doc, QWidget* parent = nullptr);

protected:
    std::vector<Quantity> Quantities() const override;
    int SlotOf(int body, int quantity) const override;
    void Evaluate(const double* values, double mass, double* out) const override;
    void RaiseScale(int quantity, const std::vector<double>& series, double& scale) const override;
    const char* EmptyHistoryMessage() const override { return kNoRecordingMessage; }
};
