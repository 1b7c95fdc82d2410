#include "dialogs/CObjectPropertiesDlg.h"

#include "core/CMessageSink.h"
#include "document/CRuvo01Doc.h"
#include "units/CDistanceCombo.h"
#include "units/CMassCombo.h"
#include "units/CVelocityCombo.h"
#include "widgets/CDialogLayout.h"
#include "widgets/CDialogUnits.h"
#include "widgets/CNumberField.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>

#include <array>
#include <cmath>

// The resource file lives in a static library: nothing references it unless we do.
static void InitDialogResources() {
    static const bool done = [] {
        Q_INIT_RESOURCE(dialogs);
        return true;
    }();
    (void)done;
}

namespace {

constexpr int kWidth = 281; // dialog units
constexpr int kHeight = 202;

using Triple = std::array<double, 3>;

Triple Components(const CVector3& v) {
    return {v.GetX(), v.GetY(), v.GetZ()};
}

CVector3 Vector(const Triple& t) {
    return {t[0], t[1], t[2]};
}

// Colours are 0x00BBGGRR values in the core.
QColor ToQColor(int colour) {
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

int FromQColor(const QColor& colour) {
    return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}

int CheckState(const QCheckBox* box) {
    return box->isChecked() ? 1 : 0;
}

} // namespace

CObjectPropertiesDlg::CObjectPropertiesDlg(CRuvo01Doc* doc, QWidget* parent) : QDialog(parent), m_doc(doc) {
    InitDialogResources();
    setObjectName(QStringLiteral("CObjectPropertiesDlg"));
    setWindowTitle(QStringLiteral("Propiedades del Objeto"));
    CreateControls();

    // The defaults of a new body, in the units the boxes start with (kg, metres, m/s).
    m_name->setText(QString::fromUtf8(kDefaultName));
    m_numbers[kNumMass].si = 1.0;
    m_numbers[kNumRadius].si = 1.0;
    m_numbers[kNumVx].si = 100.0;
    m_visible->setChecked(true);
    for (Number& n : m_numbers) {
        WriteNumber(n);
    }
    ShowColour();
}

void CObjectPropertiesDlg::CreateControls() {
    CDialogLayout layout(CDialogUnits(font()), kWidth, kHeight);

    auto named = [](QWidget* widget, int id) {
        widget->setObjectName(CDialogUnits::ControlName(id));
        return widget;
    };
    auto label = [&](const char* text, int x, int y, int w, int h) {
        layout.Add(new QLabel(QString::fromUtf8(text), this), x, y, w, h);
    };
    auto group = [&](const char* text, int x, int y, int w, int h) {
        layout.Add(new QGroupBox(QString::fromUtf8(text), this), x, y, w, h);
    };
    auto edit = [&](int id, int x, int y, int w, int h) {
        auto* widget = new QLineEdit(this);
        layout.Add(named(widget, id), x, y, w, h);
        return widget;
    };
    auto combo = [&](auto* box, int id, int x, int y, int w) {
        layout.AddAtNaturalHeight(named(box, id), x, y, w);
        return box;
    };
    auto check = [&](const char* text, int id, int x, int y, int w, int h) {
        auto* widget = new QCheckBox(QString::fromUtf8(text), this);
        layout.Add(named(widget, id), x, y, w, h);
        return widget;
    };

    // The group boxes first, so that the controls inside them lie above them.
    group("Posición", 7, 71, 261, 30);
    group("Velocidad", 7, 106, 261, 30);
    group("Opciones", 7, 138, 192, 57);

    auto* picture = new QLabel(this);
    named(picture, kPicture);
    const QRect pictureRect = CDialogUnits(font()).Rect(7, 6, 54, 52);
    picture->setAlignment(Qt::AlignCenter);
    picture->setPixmap(QPixmap(QStringLiteral(":/dialogs/bmp142_object.png"))
                           .scaled(pictureRect.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    layout.Add(picture, 7, 6, 54, 52);

    // Created in reading order, which is also the tab order.
    label("Nombre", 67, 10, 26, 8);
    m_name = edit(kName, 99, 7, 57, 12);
    label("Masa", 67, 28, 18, 8);
    m_numbers[kNumMass].edit = edit(kMass, 99, 26, 57, 12);
    m_massCombo = combo(new CMassCombo(this), kMassUnit, 158, 26, 48);
    label("Radio", 67, 48, 20, 8);
    m_numbers[kNumRadius].edit = edit(kRadius, 99, 46, 57, 12);
    m_radiusCombo = combo(new CDistanceCombo(this), kRadiusUnit, 158, 46, 48);

    // A row of three components: each label a pixel below the top of its box.
    const auto components = [&](const std::array<const char*, 3>& names, const std::array<int, 3>& labelX,
                                const std::array<int, 3>& ids, int firstNumber, int y) {
        for (int c = 0; c < 3; ++c) {
            label(names[c], labelX[c], y + 1, 8, 8);
            m_numbers[firstNumber + c].edit = edit(ids[c], 30 + 66 * c, y, 49, 12);
        }
    };
    components({"x", "y", "z"}, {17, 84, 152}, {kX, kY, kZ}, kNumX, 81);
    m_positionCombo = combo(new CDistanceCombo(this), kPositionUnit, 216, 81, 48);

    components({"Vx", "Vy", "Vz"}, {18, 85, 151}, {kVx, kVy, kVz}, kNumVx, 119);
    m_velocityCombo = combo(new CVelocityCombo(this), kVelocityUnit, 216, 119, 48);

    m_trail = check("Rastro", kTrail, 17, 151, 37, 10);
    m_visible = check("Visible", kVisible, 71, 151, 36, 10);
    m_volume = check("Volumen", kVolume, 17, 164, 43, 10);
    m_showVelocity = check("Visible Velocidad", kShowVelocity, 71, 164, 69, 10);
    m_omit = check("Omitir", kOmit, 17, 177, 33, 10);
    label("Color", 119, 176, 17, 8);
    m_swatch = new QLabel(this);
    named(m_swatch, kSwatch);
    m_swatch->setAutoFillBackground(true);
    m_swatch->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    layout.Add(m_swatch, 145, 174, 26, 14);
    auto* colourButton = new QPushButton(QStringLiteral("..."), this);
    layout.Add(named(colourButton, kColourButton), 176, 174, 14, 14);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    layout.Add(named(ok, kOk), 211, 163, 50, 14);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    layout.Add(named(cancel, kCancel), 211, 181, 50, 14);

    ConnectControls(layout, colourButton, ok, cancel);
    m_name->setFocus();
}

void CObjectPropertiesDlg::ConnectControls(CDialogLayout& layout, QPushButton* colourButton, QPushButton* ok,
                                           QPushButton* cancel) {
    m_numbers[kNumMass].measure = m_massCombo;
    m_numbers[kNumRadius].measure = m_radiusCombo;
    for (int i = 0; i < 3; ++i) {
        m_numbers[kNumX + i].measure = m_positionCombo;
        m_numbers[kNumVx + i].measure = m_velocityCombo;
    }

    {
        // Listing the names is not a user's choice of unit.
        const QSignalBlocker blockPosition(m_positionCombo);
        const QSignalBlocker blockVelocity(m_velocityCombo);
        const QSignalBlocker blockMass(m_massCombo);
        const QSignalBlocker blockRadius(m_radiusCombo);
        m_positionCombo->FillUnits();
        m_velocityCombo->FillUnits();
        m_massCombo->FillUnits();
        m_radiusCombo->FillUnits();
    }
    // Room for any number the dialog writes, so none shows cut; the boxes are measured with
    // their names listed.
    for (const Number& n : m_numbers) {
        layout.Reserve(n.edit, CNumberField::LongestFormat());
    }
    setFixedSize(layout.Apply());
    auto onUnit = [this](QComboBox* box, CMeasure* measure) {
        connect(box, &QComboBox::currentIndexChanged, this,
                [this, measure](int index) { OnUnitChanged(measure, index); });
    };
    onUnit(m_massCombo, m_massCombo);
    onUnit(m_radiusCombo, m_radiusCombo);
    onUnit(m_positionCombo, m_positionCombo);
    onUnit(m_velocityCombo, m_velocityCombo);
    connect(colourButton, &QPushButton::clicked, this, &CObjectPropertiesDlg::OnColourButton);
    connect(ok, &QPushButton::clicked, this, &CObjectPropertiesDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CObjectPropertiesDlg::reject);
}

void CObjectPropertiesDlg::SetBody(const CCelestialBody& body) {
    m_body = body;
    m_opened = body;
    m_confirmed = false;
    m_modifying = body.GetId() != -1;
    if (!m_modifying) {
        return;
    }
    CVector3 position;
    CVector3 velocity;
    if (m_doc) {
        m_doc->GetSimulation().AbsoluteToFramePosition(body.GetPosition(), position);
        m_doc->GetSimulation().AbsoluteToFrameVelocity(body.GetVelocity(), velocity);
    } else {
        position = body.GetPosition();
        velocity = body.GetVelocity();
    }
    const Triple p = Components(position);
    const Triple v = Components(velocity);
    m_numbers[kNumMass].si = body.GetMass();
    m_numbers[kNumRadius].si = body.GetRadius();
    for (int i = 0; i < 3; ++i) {
        m_numbers[kNumX + i].si = p[i];
        m_numbers[kNumVx + i].si = v[i];
    }
    for (Number& n : m_numbers) {
        n.changed = false;
        WriteNumber(n);
    }
    m_name->setText(QString::fromUtf8(body.GetNameText()));
    m_trail->setChecked(body.GetTrail() != 0);
    m_volume->setChecked(body.GetVolume() != 0);
    m_omit->setChecked(body.GetOmit() != 0);
    m_visible->setChecked(body.GetVisible() != 0);
    m_showVelocity->setChecked(body.GetShowVelocity() != 0);
    m_colour = body.GetColour();
    ShowColour();
}

void CObjectPropertiesDlg::WriteNumber(Number& n) {
    n.shown = CNumberField::Format(n.measure->ConvertFromSI(n.si));
    n.edit->setText(n.shown);
}

bool CObjectPropertiesDlg::ReadNumber(Number& n) {
    const QString text = n.edit->text();
    if (text == n.shown) {
        // Untouched since the dialog wrote it: every digit of the quantity, not the 15 shown.
        return true;
    }
    double value = 0.0;
    if (CNumberField::Parse(text, value) != CNumberField::kNumber || !std::isfinite(value)) {
        return false;
    }
    const double si = n.measure->ToSI(n.measure->GetUnit(), value);
    if (!std::isfinite(si)) {
        return false;
    }
    n.si = si;
    n.shown = text;
    n.changed = true;
    return true;
}

void CObjectPropertiesDlg::OnUnitChanged(CMeasure* measure, int index) {
    if (index < 0) {
        return;
    }
    // Only the numbers this box governs are read and converted; a text being typed elsewhere
    // stays as it is.
    for (Number& n : m_numbers) {
        if (n.measure != measure) {
            continue;
        }
        if (!ReadNumber(n)) {
            // The number keeps the quantity it had and is shown again in the new unit.
            CMessageSink::ShowMessage(CNumberField::kNotANumberMessage);
        }
    }
    measure->SetUnit(index);
    for (Number& n : m_numbers) {
        if (n.measure == measure) {
            WriteNumber(n);
        }
    }
}

void CObjectPropertiesDlg::OnColourButton() {
    // From the colour the dialog holds, so a small change is a small move.
    const QColor chosen = QColorDialog::getColor(ToQColor(m_colour), this);
    if (!chosen.isValid()) {
        return;
    }
    m_colour = FromQColor(chosen);
    ShowColour();
}

void CObjectPropertiesDlg::ShowColour() {
    QPalette palette = m_swatch->palette();
    palette.setColor(QPalette::Window, ToQColor(m_colour));
    m_swatch->setPalette(palette);
    m_swatch->update();
}

void CObjectPropertiesDlg::ToAbsolute(const CVector3& position, const CVector3& velocity,
                                      CVector3& absPosition, CVector3& absVelocity) const {
    if (!m_doc) {
        absPosition = position;
        absVelocity = velocity;
        return;
    }
    m_doc->GetSimulation().FrameToAbsolutePosition(position, absPosition);
    m_doc->GetSimulation().FrameToAbsoluteVelocity(velocity, absVelocity);
}

void CObjectPropertiesDlg::accept() {
    // Every number is read whether or not its edit has been left: OK reads what is on screen.
    for (Number& n : m_numbers) {
        if (!ReadNumber(n)) {
            CMessageSink::ShowMessage(CNumberField::kNotANumberMessage);
            n.edit->setFocus();
            n.edit->selectAll();
            return;
        }
        n.accepted = n.si;
    }
    // A good number can still overflow once the frame's origin or velocity is added to it.
    CVector3 absPosition;
    CVector3 absVelocity;
    AcceptedToAbsolute(absPosition, absVelocity);
    const Triple ap = Components(absPosition);
    const Triple av = Components(absVelocity);
    for (int i = 0; i < 6; ++i) {
        Number& n = m_numbers[kNumX + i];
        const double absolute = i < 3 ? ap[i] : av[i - 3];
        if ((n.changed || !m_modifying) && !std::isfinite(absolute)) {
            CMessageSink::ShowMessage(CNumberField::kNotANumberMessage);
            n.edit->setFocus();
            n.edit->selectAll();
            return;
        }
    }
    m_confirmed = true;
    CCelestialBody result = m_body;
    if (Apply(result, !m_modifying) != 0) {
        m_confirmed = false;
        return;
    }
    m_body = result;
    QDialog::accept();
}

void CObjectPropertiesDlg::AcceptedToAbsolute(CVector3& position, CVector3& velocity) const {
    Triple p;
    Triple v;
    for (int i = 0; i < 3; ++i) {
        p[i] = m_numbers[kNumX + i].accepted;
        v[i] = m_numbers[kNumVx + i].accepted;
    }
    ToAbsolute(Vector(p), Vector(v), position, velocity);
}

int CObjectPropertiesDlg::ApplyChangesTo(CCelestialBody& body) const {
    return Apply(body, false);
}

int CObjectPropertiesDlg::Apply(CCelestialBody& body, bool everything) const {
    if (!m_confirmed) {
        return -1;
    }
    auto applies = [&](int index) { return everything || m_numbers[index].changed; };
    CVector3 absPosition;
    CVector3 absVelocity;
    AcceptedToAbsolute(absPosition, absVelocity);
    // Components the user left alone keep the body's own values, to the last bit.
    Triple p = Components(body.GetPosition());
    Triple v = Components(body.GetVelocity());
    const Triple ap = Components(absPosition);
    const Triple av = Components(absVelocity);
    bool velocityChanged = false;
    for (int i = 0; i < 3; ++i) {
        if (applies(kNumX + i)) {
            p[i] = ap[i];
        }
        if (applies(kNumVx + i)) {
            v[i] = av[i];
            velocityChanged = true;
        }
    }
    for (int i = 0; i < 3; ++i) {
        if (!std::isfinite(p[i]) || !std::isfinite(v[i])) {
            return -1;
        }
    }

    const QString name = m_name->text();
    // Written in this order: the mass goes in before the velocity, whose setter works out the
    // kinetic energy with it.
    body.SetPosition(Vector(p));
    if (everything || name != QString::fromUtf8(m_opened.GetNameText())) {
        body.SetName(name.toStdString());
    }
    if (applies(kNumMass)) {
        body.SetMass(m_numbers[kNumMass].accepted);
    }
    if (applies(kNumRadius)) {
        body.SetRadius(m_numbers[kNumRadius].accepted);
    }
    if (everything || velocityChanged || applies(kNumMass)) {
        body.SetVelocity(Vector(v));
    }
    auto option = [&](const QCheckBox* box, int opened, void (CCelestialBody::*set)(int)) {
        if (everything || CheckState(box) != opened) {
            (body.*set)(CheckState(box));
        }
    };
    option(m_trail, m_opened.GetTrail(), &CCelestialBody::SetTrail);
    option(m_omit, m_opened.GetOmit(), &CCelestialBody::SetOmit);
    option(m_visible, m_opened.GetVisible(), &CCelestialBody::SetVisible);
    option(m_volume, m_opened.GetVolume(), &CCelestialBody::SetVolume);
    if (everything || m_colour != m_opened.GetColour()) {
        body.SetColour(m_colour);
    }
    option(m_showVelocity, m_opened.GetShowVelocity(), &CCelestialBody::SetShowVelocity);
    return 0;
}

int CObjectPropertiesDlg::InsertNewBody(CRuvo01Doc& doc, QWidget* parent, CCelestialBody& out) {
    CObjectPropertiesDlg dialog(&doc, parent);
    if (dialog.exec() != QDialog::Accepted) {
        return 0;
    }
    out = dialog.GetBody();
    return 1;
}

int CObjectPropertiesDlg::ModifyBodyById(CRuvo01Doc& doc, int id, QWidget* parent, CCelestialBody& out) {
    // Copies only: a run may be rewriting the working list the whole time the dialog is open.
    CCelestialBody body;
    if (id < 0 || doc.GetBodyCopyById(id, body) != 0) {
        return -1;
    }
    CObjectPropertiesDlg dialog(&doc, parent);
    dialog.SetBody(body);
    if (dialog.exec() != QDialog::Accepted) {
        return 0;
    }
    // The body as it is now, not as it was when the dialog opened.
    if (doc.GetBodyCopyById(id, body) != 0 || dialog.ApplyChangesTo(body) != 0) {
        return -1;
    }
    out = body;
    return 1;
}
