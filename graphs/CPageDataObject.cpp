#include "graphs/CPageDataObject.h"

#include "core/CCelestialBody.h"
#include "core/CSimulation.h"
#include "document/CRuvo01Doc.h"
#include "units/CDistanceMeasure.h"
#include "units/CVelocityMeasure.h"
#include "widgets/CDialogUnits.h"
#include "widgets/CNumberField.h"
#include "widgets/CNumberTextQt.h"

#include <QGroupBox>
#include <QLabel>

#include <cmath>

namespace {
constexpr int kPageWidth = 389; // dialog units
constexpr int kPageHeight = 79;
// The number fields have room for values below 10^13 in the chosen unit (the outer planets'
// distances in metres); a larger one widens its field when it shows.
constexpr int kIntegerDigits = 13;

// Two decimals, as the status bar shows the same numbers.
QString Fixed2(double value) {
    return CNumberTextQt::Fixed(value, 2);
}

struct StaticText {
    const char* text;
    int x, y, width, height;
};

// The labels of the page, in the order of the template.
constexpr StaticText kStaticTexts[] = {
    {"Nombre", 13, 7, 26, 8},   {"x", 17, 33, 8, 8},  {"y", 75, 33, 8, 8},
    {"Módulo", 228, 33, 28, 8}, {"vx", 17, 62, 8, 8}, {"vy", 75, 62, 8, 8},
    {"Módulo", 228, 62, 28, 8}, {"z", 137, 33, 8, 8}, {"vz", 137, 63, 8, 8},
};

struct Field {
    int id;
    int x, y, width, height;
};

constexpr Field kFieldRects[] = {
    {CPageDataObject::kX, 27, 31, 40, 11},
    {CPageDataObject::kY, 87, 31, 40, 11},
    {CPageDataObject::kDistanceUnit, 308, 32, 51, 11},
    {CPageDataObject::kPositionLength, 262, 31, 40, 11},
    {CPageDataObject::kVx, 27, 60, 40, 11},
    {CPageDataObject::kVy, 85, 60, 40, 11},
    {CPageDataObject::kVelocityUnit, 308, 61, 51, 11},
    {CPageDataObject::kVelocityLength, 262, 60, 40, 11},
    {CPageDataObject::kName, 49, 6, 62, 12},
    {CPageDataObject::kZ, 147, 30, 40, 11},
    {CPageDataObject::kVz, 147, 61, 40, 11},
};
} // namespace

CPageDataObject::CPageDataObject(CRuvo01Doc* doc, QWidget* parent)
    : QWidget(parent), m_layout(CDialogUnits(font()), kPageWidth, kPageHeight) {
    setObjectName(QStringLiteral("CPageDataObject"));
    CreateControls();
    WriteFields();
    if (!doc) {
        return;
    }
    m_doc = doc;
    m_doc->AddObserver(this);
    CCelestialBody active;
    if (m_doc->GetActiveBodyCopy(active) == 0) {
        ShowBody(&active);
    }
    ShowUnits(kHintDistanceScale);
    ShowUnits(kHintVelocityScale);
}

CPageDataObject::~CPageDataObject() {
    if (m_doc) {
        m_doc->RemoveObserver(this);
    }
}

void CPageDataObject::CreateControls() {
    // Group boxes first, so the texts placed over them stay on top.
    auto* position = new QGroupBox(QStringLiteral("Posición"), this);
    m_layout.Add(position, 7, 21, 360, 26);
    auto* velocity = new QGroupBox(QStringLiteral("Velocidad"), this);
    m_layout.Add(velocity, 7, 49, 360, 26);
    for (const StaticText& text : kStaticTexts) {
        auto* label = new QLabel(QString::fromUtf8(text.text), this);
        m_layout.Add(label, text.x, text.y, text.width, text.height);
    }
    for (const Field& field : kFieldRects) {
        auto* label = new QLabel(this);
        // Names are the user's text: never read them as markup.
        label->setTextFormat(Qt::PlainText);
        label->setObjectName(CDialogUnits::ControlName(field.id));
        m_layout.Add(label, field.x, field.y, field.width, field.height);
        m_labels[field.id - kName] = label;
    }
    const QString longest = CNumberField::LongestFixed(kIntegerDigits, 2);
    for (int id : {kX, kY, kZ, kPositionLength, kVx, kVy, kVz, kVelocityLength}) {
        m_layout.Reserve(m_labels[id - kName], longest);
    }
    const CDistanceMeasure distance;
    for (int unit = 0; unit < distance.GetUnitCount(); ++unit) {
        m_layout.Reserve(m_labels[kDistanceUnit - kName], QString::fromUtf8(distance.GetUnitNameText(unit)));
    }
    const CVelocityMeasure speed;
    for (int unit = 0; unit < speed.GetUnitCount(); ++unit) {
        m_layout.Reserve(m_labels[kVelocityUnit - kName], QString::fromUtf8(speed.GetUnitNameText(unit)));
    }
    m_layout.Apply();
}

void CPageDataObject::OnUpdate(int hint, const CCelestialBody* body) {
    if (!m_doc) {
        return;
    }
    // A deletion sends hint 2 and then hint 5 while the body is still stored: the body named by
    // hint 2 is gone for the page, which shows "Ninguno" rather than a body being deleted.
    const int removingId = m_removingId;
    m_removingId = -1;
    switch (hint) {
    case kHintInserted:
    case kHintModified:
    case kHintVelocityDragged:
    case kHintPositionDragged: {
        // The active body changed, or the frame it is shown against moved with the body that did.
        CCelestialBody active;
        if (m_doc->ChangeMovesActiveBody(hint, body) && m_doc->GetActiveBodyCopy(active) == 0) {
            ShowBody(&active);
        }
        break;
    }
    case kHintRemoving:
        m_removingId = body ? body->GetId() : -1;
        break;
    case kHintDistanceScale:
    case kHintVelocityScale:
        ShowUnits(hint);
        break;
    case kHintActiveBody:
    case kHintFrame:
    case kHintPaused: {
        CCelestialBody active;
        const bool shown = m_doc->GetActiveBodyCopy(active) == 0 && active.GetId() != removingId;
        ShowBody(shown ? &active : nullptr);
        break;
    }
    default:
        break;
    }
}

void CPageDataObject::Refresh() {
    if (!m_doc) {
        return;
    }
    CCelestialBody active;
    ShowBody(m_doc->GetActiveBodyCopy(active) == 0 ? &active : nullptr);
}

void CPageDataObject::ShowBody(const CCelestialBody* body) {
    if (body) {
        m_fields[kName - kName] = QString::fromUtf8(body->GetNameText());
        if (m_doc) {
            SetPositionTexts(*body);
            SetVelocityTexts(*body);
        }
    } else {
        m_fields[kName - kName] = QStringLiteral("Ninguno");
        for (int id : {kX, kY, kZ, kPositionLength, kVx, kVy, kVz, kVelocityLength}) {
            m_fields[id - kName] = QStringLiteral("0.0");
        }
    }
    WriteFields();
}

void CPageDataObject::ShowUnits(int kind) {
    if (!m_doc) {
        return;
    }
    CCelestialBody active;
    const bool hasActive = m_doc->GetActiveBodyCopy(active) == 0;
    if (kind == kHintDistanceScale) {
        m_fields[kDistanceUnit - kName] = QString::fromUtf8(m_doc->GetDistanceScale().GetUnitNameText());
        if (hasActive) {
            SetPositionTexts(active);
        }
    } else if (kind == kHintVelocityScale) {
        m_fields[kVelocityUnit - kName] = QString::fromUtf8(m_doc->GetVelocityScale().GetUnitNameText());
        if (hasActive) {
            SetVelocityTexts(active);
        }
    }
    WriteFields();
}

void CPageDataObject::SetPositionTexts(const CCelestialBody& body) {
    // Only the scale's unit matters here: the numbers are the frame position in that unit.
    CDistanceMeasure measure;
    measure.Assign(m_doc->GetDistanceScale());
    CVector3 p;
    m_doc->GetSimulation().AbsoluteToFramePosition(body.GetPosition(), p);
    SetVectorTexts(measure, p, {kX, kY, kZ, kPositionLength});
}

void CPageDataObject::SetVelocityTexts(const CCelestialBody& body) {
    CVelocityMeasure measure;
    measure.Assign(m_doc->GetVelocityScale());
    CVector3 v;
    m_doc->GetSimulation().AbsoluteToFrameVelocity(body.GetVelocity(), v);
    SetVectorTexts(measure, v, {kVx, kVy, kVz, kVelocityLength});
}

void CPageDataObject::SetVectorTexts(const CMeasure& unit, const CVector3& inFrame,
                                     const std::array<int, 4>& fields) {
    const CVector3 shown(unit.ConvertFromSI(inFrame.x), unit.ConvertFromSI(inFrame.y),
                         unit.ConvertFromSI(inFrame.z));
    const double values[4] = {shown.x, shown.y, shown.z, shown.Length()};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        m_fields[fields[i] - kName] = Fixed2(values[i]);
    }
}

void CPageDataObject::WriteFields() {
    for (int i = 0; i < kFieldCount; ++i) {
        if (m_labels[i]) {
            m_labels[i]->setText(m_fields[i]);
        }
    }
    if (m_layout.Grow()) {
        updateGeometry();
    }
}

QString CPageDataObject::GetFieldText(int id) const {
    if (id < kName || id > kVelocityUnit || !m_labels[id - kName]) {
        return {};
    }
    return m_labels[id - kName]->text();
}

QSize CPageDataObject::sizeHint() const {
    return m_layout.GetSize();
}
