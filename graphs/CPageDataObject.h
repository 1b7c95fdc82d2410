#pragma once

#include "document/CDocumentObserver.h"
#include "widgets/CDialogLayout.h"

#include <QString>
#include <QWidget>

#include <array>

class CCelestialBody;
class CMeasure;
class CRuvo01Doc;
class CVector3;
class QLabel;

// The data page of the lower pane: name, position and velocity of the document's active body,
// relative to the current reference frame and in the units of the distance and velocity scales.
// Owns its labels only; reads the document (never keeps a pointer to a body) and follows it
// through its hints. Registered as an observer of the document for its whole life, so the
// document must outlive it. User-interface thread only.
class CPageDataObject : public QWidget, public CDocumentObserver {
    Q_OBJECT
public:
    // Ids of the text fields, also their object names (CDialogUnits::ControlName).
    static constexpr int kName = 1083;
    static constexpr int kX = 1084;
    static constexpr int kY = 1085;
    static constexpr int kZ = 1086;
    static constexpr int kPositionLength = 1087;
    static constexpr int kVx = 1088;
    static constexpr int kVy = 1089;
    static constexpr int kVz = 1090;
    static constexpr int kVelocityLength = 1091;
    static constexpr int kDistanceUnit = 1092;
    static constexpr int kVelocityUnit = 1093;

    // Lays the page out and runs its initial update on doc (which may be null: nothing shows).
    explicit CPageDataObject(CRuvo01Doc* doc, QWidget* parent = nullptr);
    ~CPageDataObject() override;
    CPageDataObject(const CPageDataObject&) = delete;
    CPageDataObject& operator=(const CPageDataObject&) = delete;

    void OnUpdate(int hint, const CCelestialBody* body) override;

    // Shows the active body as the document holds it now (a copy, so also while a run is in
    // progress), or "Ninguno" without one. The frame calls it on its refresh timer during a run.
    void Refresh();
    // Shows body (or "Ninguno" and zeros when null) in the current scales and frame.
    void ShowBody(const CCelestialBody* body);
    // Kind 3: the distance unit and the position texts; kind 4: the velocity unit and texts.
    void ShowUnits(int kind);

    // The text of field id as shown now.
    QString GetFieldText(int id) const;
    // The template's size in the page's font, wider where texts needed more room.
    QSize sizeHint() const override;

private:
    void CreateControls();
    void SetPositionTexts(const CCelestialBody& body);
    void SetVelocityTexts(const CCelestialBody& body);
    // The three components and the length of a frame vector (SI) in unit, into the fields x, y, z
    // and length.
    void SetVectorTexts(const CMeasure& unit, const CVector3& inFrame, const std::array<int, 4>& fields);
    // Copies the fields into the labels, widening the page where a text outgrew its field.
    void WriteFields();

    CRuvo01Doc* m_doc = nullptr;
    int m_removingId = -1; // the body of the last hint 2, until the next hint
    // Field values, indexed by id - kName.
    static constexpr int kFieldCount = kVelocityUnit - kName + 1;
    QString m_fields[kFieldCount];
    QLabel* m_labels[kFieldCount] = {};
    CDialogLayout m_layout;
};
