#pragma once

#include "graphs/CGraphicView.h"

// The rotation panel (template 138) for up to ten chosen bodies over the recorded run: above,
// the angular velocity |v| / |r| about the origin of the coordinates (rad/s); below, its rate of
// change (rad/s²), d/dt(|v| / |r|) = (v · a) / (|v| |r|) − |v| (r · v) / |r|³, from each
// record's own position, velocity and acceleration. A record where |r| (or, below, |v|) is 0
// is a gap. Without a recording "Generar" gives the selected bodies empty series and says
// nothing. Body j takes slot j in both plots. User-interface thread only.
class CGraphicRotationView : public CGraphicView {
    Q_OBJECT
public:
    static constexpr unsigned kTemplateId = 138;
    static constexpr int kUpperPlot = 1054;
    static constexpr int kLowerPlot = 1059;
    static constexpr int kUpperScale = 1055;
    static constexpr int kLowerScale = 1060;
    static constexpr int kGenerate = 1058;
    static constexpr int kUpperBar = 1056;
    static constexpr int kLowerBar = 1061;
    static constexpr int kTimeUnit = 1011;
    static constexpr int kMaxBodies = 10;

    explicit CGraphicRotationView(CRuvo01Doc* doc, QWidget* parent = nullptr);

protected:
    std::vector<Quantity> Quantities() const override;
    int SlotOf(int body, int quantity) const override;
    void Evaluate(const double* values, double mass, double* out) const override;
    void RaiseScale(int quantity, const std::vector<double>& series, double& scale) const override;
    const char* EmptyHistoryMessage() const override { return nullptr; }
};
