#pragma once

#include "core/CCelestialBody.h"

#include <QDialog>

class CDialogLayout;
class CDistanceCombo;
class CMassCombo;
class CMeasure;
class CRuvo01Doc;
class CVelocityCombo;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The modal "Propiedades del Objeto" dialog: one body's name, mass, radius, position, velocity,
// options and colour. Positions and velocities are shown relative to the document's current
// reference frame in the units of the four unit boxes; the body is always kept absolute and in
// SI. It reads the document's frame and nothing else, so it may open while a run is in progress.
// User-interface thread only.
//
// Inserting:  dialog.exec(); on OK doc.InsertBody(dialog.GetBody()).
// Modifying:  dialog.SetBody(copy of the body); exec(); on OK read the body again (a copy, as
//             it is now: a run may have moved it), ApplyChangesTo(it), doc.ModifyBody(it).
// InsertNewBody and ModifyBodyById below do the dialog part of both.
class CObjectPropertiesDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 131;
    static constexpr int kPictureId = 142; // the bitmap resource in control kPicture

    // Control ids, also the controls' object names (CDialogUnits::ControlName).
    static constexpr int kOk = 1;
    static constexpr int kCancel = 2;
    static constexpr int kName = 1008;
    static constexpr int kMass = 1009;
    static constexpr int kMassUnit = 1017;
    static constexpr int kRadius = 1010;
    static constexpr int kRadiusUnit = 1018;
    static constexpr int kX = 1000;
    static constexpr int kY = 1001;
    static constexpr int kZ = 1002;
    static constexpr int kPositionUnit = 1003;
    static constexpr int kVx = 1004;
    static constexpr int kVy = 1005;
    static constexpr int kVz = 1006;
    static constexpr int kVelocityUnit = 1007;
    static constexpr int kTrail = 1013;
    static constexpr int kVolume = 1014;
    static constexpr int kOmit = 1015;
    static constexpr int kVisible = 1075;
    static constexpr int kShowVelocity = 1076;
    static constexpr int kSwatch = 1019;
    static constexpr int kColourButton = 1016;
    static constexpr int kPicture = 1095;

    static constexpr const char* kDefaultName = "Objeto1";

    // doc (may be null: then the frame is the absolute origin) must outlive the dialog. The
    // fields start at the defaults of a new body: "Objeto1", 1 kg, 1 m, at the frame's origin,
    // 100 m/s along x, visible, green.
    explicit CObjectPropertiesDlg(CRuvo01Doc* doc, QWidget* parent = nullptr);

    // Before exec. A body with an id (not -1) is being modified: its fields are shown, relative
    // to the frame as it is now. One with id -1 keeps the new-body defaults on screen.
    void SetBody(const CCelestialBody& body);
    // After OK: the body given (or a new one), absolute and in SI, converted with the frame as
    // it was at OK, its id as given. A new body has every field written from the dialog; a body
    // being modified only those the user changed, as ApplyChangesTo. After Cancel: the body as
    // given.
    const CCelestialBody& GetBody() const { return m_body; }
    // After OK: writes into body only the fields the user changed, each number converted to
    // SI and made absolute with the frame as it is at this call; everything else in body stays
    // as it is. 0, or -1 (body untouched) when the dialog was not confirmed or a result would
    // not be finite.
    int ApplyChangesTo(CCelestialBody& body) const;
    // The colour as the dialog holds it (0x00BBGGRR).
    int GetColour() const { return m_colour; }

    // "&Insertar": runs the dialog on a new body. 1 after OK with out the body to hand to the
    // document's InsertBody, 0 after Cancel.
    [[nodiscard]] static int InsertNewBody(CRuvo01Doc& doc, QWidget* parent, CCelestialBody& out);
    // "Modificar" and "Propiedades": runs the dialog on a copy of the body with that id and,
    // after OK, applies the changed fields onto a fresh copy of it. 1 with out the body to hand
    // to ModifyBody, 0 after Cancel, -1 when no body has the id (at opening or at OK).
    [[nodiscard]] static int ModifyBodyById(CRuvo01Doc& doc, int id, QWidget* parent, CCelestialBody& out);

public slots:
    // OK (also Return): reads and checks every field; closes only when all are good.
    void accept() override;

private:
    // One number of the dialog: its edit, the unit box that governs it and what it stood for
    // when the dialog last wrote it.
    struct Number {
        QLineEdit* edit = nullptr;
        CMeasure* measure = nullptr; // its unit box, as the measure the box carries
        double si = 0.0;             // the quantity in SI, relative to the frame
        QString shown;               // the text the dialog last wrote
        bool changed = false;        // the user has typed a different number since opening
        double accepted = 0.0;       // after OK: the SI value taken, relative to the frame
    };
    enum { kNumMass, kNumRadius, kNumX, kNumY, kNumZ, kNumVx, kNumVy, kNumVz, kNumCount };

    void CreateControls();
    // Ties the numbers to their unit boxes, fills the boxes, fixes the dialog's size and
    // connects the controls.
    void ConnectControls(CDialogLayout& layout, QPushButton* colourButton, QPushButton* ok,
                         QPushButton* cancel);
    void OnUnitChanged(CMeasure* measure, int index);
    void OnColourButton();
    void ShowColour();
    void WriteNumber(Number& n);
    // Takes a number the user typed into n.si; false (n unchanged) when it is not one.
    [[nodiscard]] bool ReadNumber(Number& n);
    // The absolute position and velocity of relative ones, with the frame as it is now.
    void ToAbsolute(const CVector3& position, const CVector3& velocity, CVector3& absPosition,
                    CVector3& absVelocity) const;
    // The accepted position and velocity numbers (frame-relative) as absolute ones.
    void AcceptedToAbsolute(CVector3& position, CVector3& velocity) const;
    // Writes the fields into body: every one, or only those the user changed.
    int Apply(CCelestialBody& body, bool everything) const;

    CRuvo01Doc* m_doc = nullptr;
    CCelestialBody m_body;
    CCelestialBody m_opened; // the body as shown at opening, to tell what the user changed
    bool m_modifying = false;
    bool m_confirmed = false;
    int m_colour = CCelestialBody::kDefaultColour;

    QLineEdit* m_name = nullptr;
    CMassCombo* m_massCombo = nullptr;
    CDistanceCombo* m_radiusCombo = nullptr;
    CDistanceCombo* m_positionCombo = nullptr;
    CVelocityCombo* m_velocityCombo = nullptr;
    QCheckBox* m_trail = nullptr;
    QCheckBox* m_volume = nullptr;
    QCheckBox* m_omit = nullptr;
    QCheckBox* m_visible = nullptr;
    QCheckBox* m_showVelocity = nullptr;
    QLabel* m_swatch = nullptr;
    Number m_numbers[kNumCount];
};
