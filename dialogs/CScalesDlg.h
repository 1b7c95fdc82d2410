#pragma once

#include "units/CDistanceCombo.h"
#include "units/CDistanceMeasure.h"
#include "units/CTimeCombo.h"
#include "units/CTimeMeasure.h"
#include "units/CVelocityCombo.h"
#include "units/CVelocityMeasure.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

// The modeless "Escalas" panel: the distance scale ("Espacio"), the velocity scale
// ("Velocidad") and the time display unit ("Tiempo"), each a number and a unit. It never
// changes the document and never hides itself: it tells its owner through notify(), and the
// owner reads the three measures, applies them and hides and deletes the panel (deleteLater,
// never inside the notify() handler's caller). Owns its controls, whose combo boxes carry the
// measures. User-interface thread only.
//
// Owner's protocol:
//   panel->SetSpaceMeasure(doc.GetDistanceScale()); ... SetVelocityMeasure, SetTimeMeasure;
//   panel->CreateModeless();
//   notify(kItemClose): hide, apply unless IsCancelled(), deleteLater.
//   notify(kItemApply): apply; the panel stays.
//   While shown, the document's settings as they change (hints 3 and 4, a new or loaded
//   scenario): FollowSpaceMeasure, FollowVelocityMeasure, FollowTimeMeasure.
// Applying: CopySpaceMeasure -> SetDistanceScale, CopyVelocityMeasure -> SetVelocityScale,
// CopyTimeMeasure -> SetTimeDisplayUnit, in that order, each only when Is...Changed(): a row the
// user left alone must not write an older value over the document's.
class CScalesDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 144;
    // Items of notify(): OK, Cancel, Escape and the close box all send kItemClose.
    static constexpr int kItemClose = 1;
    static constexpr int kItemApply = 1077;

    // Control ids, also the controls' object names (CDialogUnits::ControlName).
    static constexpr int kOk = 1;
    static constexpr int kCancel = 2;
    static constexpr int kApply = 1077;
    static constexpr int kTimeValue = 1078;
    static constexpr int kSpaceValue = 1079;
    static constexpr int kVelocityValue = 1083;
    static constexpr int kSpaceUnit = 1043;
    static constexpr int kVelocityUnit = 1044;
    static constexpr int kTimeUnit = 1045;

    // Builds the controls; no measures shown until CreateModeless.
    explicit CScalesDlg(QWidget* owner = nullptr);
    // Cuts the controls' signals first: QDialog hides the panel on its way out, and the field
    // losing the focus then must not reach a panel that is already half destroyed.
    ~CScalesDlg() override;

    // Before CreateModeless: the value and unit to start from.
    void SetSpaceMeasure(const CDistanceMeasure& measure);
    void SetVelocityMeasure(const CVelocityMeasure& measure);
    void SetTimeMeasure(const CTimeMeasure& measure);

    // Lists the units, shows the values given above and shows the panel (modeless). Returns 0.
    // May run again on the same panel: every run starts from the measures set just before.
    int CreateModeless();

    // The measures as they stand: what the user typed and left, or after Cancel the values the
    // panel opened with (or last applied with "Aplicar", or followed since).
    void CopySpaceMeasure(CDistanceMeasure& out) const;
    void CopyVelocityMeasure(CVelocityMeasure& out) const;
    void CopyTimeMeasure(CTimeMeasure& out) const;

    // The document's setting changed while the panel is shown: a row the user has not changed
    // since the panel opened or last applied shows it; a changed row keeps the user's value.
    void FollowSpaceMeasure(const CDistanceMeasure& measure);
    void FollowVelocityMeasure(const CVelocityMeasure& measure);
    void FollowTimeMeasure(const CTimeMeasure& measure);

    // Whether the user typed in the row or chose its unit since the panel opened or last
    // applied: only such rows are to be applied.
    bool IsSpaceChanged() const { return m_rows[kRowSpace].changed; }
    bool IsVelocityChanged() const { return m_rows[kRowVelocity].changed; }
    bool IsTimeChanged() const { return m_rows[kRowTime].changed; }

    // True when the last kItemClose came from Cancel, Escape or the close box: nothing to apply.
    bool IsCancelled() const { return m_cancelled; }

signals:
    void notify(int itemId);

public slots:
    // OK (also Return): reads the fields; notifies kItemClose only when every field is valid.
    void accept() override;
    // Cancel, Escape and the close box: restores the standing values, notifies kItemClose.
    void reject() override;

private:
    // One line of the panel: its edit, its unit box (the measure), the number exchanged.
    struct Row {
        QLineEdit* edit = nullptr;
        QComboBox* box = nullptr;
        CMeasure* measure = nullptr;
        double value = 1.0;
        bool changed = false; // by the user, since the panel opened or last applied
    };
    static constexpr int kRowTime = 0;
    static constexpr int kRowSpace = 1;
    static constexpr int kRowVelocity = 2;
    static constexpr int kRowCount = 3;

    void CreateControls();
    void OnApply();
    void OnUnitChanged(int row, int index);
    void OnValueEdited(int row);
    void FollowRow(int row, const CMeasure& measure);
    // Null when the row's text holds a number the panel takes in the row's unit (then in
    // value), else the message saying why not.
    const char* Check(int row, double& value) const;
    void Store(int row, double value);
    // Reads every edit into its field and measure, space first: 0, or -1 after telling the
    // user about the first refusal (that measure and the later ones keep their values).
    [[nodiscard]] int ReadFields();
    void WriteFields();
    // The standing values: those the panel opened with or last applied.
    void KeepStanding();
    void RestoreStanding();

    CTimeCombo* m_timeCombo = nullptr;
    CDistanceCombo* m_spaceCombo = nullptr;
    CVelocityCombo* m_velocityCombo = nullptr;
    Row m_rows[kRowCount];
    CTimeMeasure m_standingTime;
    CDistanceMeasure m_standingSpace;
    CVelocityMeasure m_standingVelocity;
    bool m_cancelled = false;
    // Set once the owner has been told to close: edits losing focus as the panel hides change
    // nothing any more.
    bool m_closed = false;
};
