#include "dialogs/CSimulationPropertiesDlg.h"

#include "core/CMessageSink.h"
#include "document/CRuvo01Doc.h"
#include "units/CTimeCombo.h"
#include "widgets/CBodyNameList.h"
#include "widgets/CDialogLayout.h"
#include "widgets/CDialogUnits.h"
#include "widgets/CNumberField.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include <algorithm>

namespace {
constexpr int kWidth = 274;  // dialog units
constexpr int kHeight = 135; // 16 more than the time step alone needed, for "Integrador"
} // namespace

CSimulationPropertiesDlg::CSimulationPropertiesDlg(CRuvo01Doc* doc, QWidget* parent)
    : QDialog(parent), m_doc(doc) {
    setObjectName(QStringLiteral("CSimulationPropertiesDlg"));
    setWindowTitle(QStringLiteral("Propiedades Simulación"));
    CreateControls();
    SetTimeStep(m_given);
}

CSimulationPropertiesDlg::~CSimulationPropertiesDlg() {
    // The edit loses its focus while the dialog is taken apart; nothing must answer then.
    disconnect(m_timeEdit, nullptr, this, nullptr);
    disconnect(m_timeCombo, nullptr, this, nullptr);
}

void CSimulationPropertiesDlg::CreateControls() {
    CDialogLayout layout(CDialogUnits(font()), kWidth, kHeight);

    auto named = [](QWidget* widget, int id) {
        widget->setObjectName(CDialogUnits::ControlName(id));
        return widget;
    };
    // The group boxes first, so that the controls inside them lie above them.
    layout.Add(new QGroupBox(QStringLiteral("Sistema de referencia"), this), 7, 7, 189, 50);
    layout.Add(new QGroupBox(QStringLiteral("Parametros"), this), 7, 62, 189, 56);

    // The buttons' ids in the group are the frame kinds, in the order of the template.
    m_frameGroup = new QButtonGroup(this);
    auto radio = [&](const char* text, int id, int kind, int x, int y, int w, int h) {
        auto* button = new QRadioButton(QString::fromUtf8(text), this);
        layout.Add(named(button, id), x, y, w, h);
        m_frameGroup->addButton(button, kind);
    };
    radio("Origen del sistema", kOrigin, 0, 19, 17, 73, 10);
    radio("Centro de masas", kCentreOfMass, 1, 19, 29, 69, 10);
    radio("Objeto Celeste", kBody, 2, 19, 41, 62, 10);
    m_bodyList = new QComboBox(this);
    layout.AddAtNaturalHeight(named(m_bodyList, kBodyList), 106, 40, 80);
    // Listed before the layout, so that the box is as wide as the longest name.
    FillBodies();

    auto* label = new QLabel(QStringLiteral("Incremento de tiempo"), this);
    layout.Add(label, 17, 80, 69, 8);
    m_timeEdit = new QLineEdit(this);
    layout.Add(named(m_timeEdit, kTimeValue), 90, 79, 40, 12);
    // Room for any step the dialog writes, so none shows cut.
    layout.Reserve(m_timeEdit, CNumberField::LongestFormat());
    label->setBuddy(m_timeEdit);
    m_timeCombo = new CTimeCombo(this);
    layout.AddAtNaturalHeight(named(m_timeCombo, kTimeUnit), 132, 79, 52);
    {
        // Listing the names is not a user's choice of unit.
        const QSignalBlocker block(m_timeCombo);
        m_timeCombo->FillUnits();
    }

    auto* integratorLabel = new QLabel(QStringLiteral("Integrador"), this);
    layout.Add(integratorLabel, 17, 97, 69, 8);
    m_integrator = new QComboBox(this);
    // In the order of CSimulation::IntegratorChoice: the index is the choice.
    m_integrator->addItem(QStringLiteral("Runge-Kutta 4"));
    m_integrator->addItem(QStringLiteral("Gauss-Radau 15 adaptativo"));
    layout.AddAtNaturalHeight(named(m_integrator, kIntegrator), 90, 96, 94);
    integratorLabel->setBuddy(m_integrator);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    layout.Add(named(ok, kOk), 206, 58, 50, 14);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    layout.Add(named(cancel, kCancel), 206, 76, 50, 14);
    setFixedSize(layout.Apply());

    connect(ok, &QPushButton::clicked, this, &CSimulationPropertiesDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CSimulationPropertiesDlg::reject);
    connect(m_timeCombo, &QComboBox::currentIndexChanged, this, &CSimulationPropertiesDlg::OnUnitChanged);
    connect(m_timeEdit, &QLineEdit::editingFinished, this, &CSimulationPropertiesDlg::OnTimeEdited);
    SetFrameKind(0);
}

void CSimulationPropertiesDlg::SetFrameKind(int kind) {
    if (QAbstractButton* button = m_frameGroup->button(kind)) {
        button->setChecked(true);
    }
}

int CSimulationPropertiesDlg::GetFrameKind() const {
    return m_frameGroup->checkedId();
}

void CSimulationPropertiesDlg::SetReferenceBodyId(int id) {
    m_referenceBodyId = id;
}

void CSimulationPropertiesDlg::SetTimeStep(const CTimeMeasure& step) {
    m_given.Assign(step);
    m_timeCombo->Assign(step);
    {
        const QSignalBlocker block(m_timeCombo);
        m_timeCombo->setCurrentIndex(m_timeCombo->GetUnit());
    }
    m_timeValue = m_timeCombo->GetValue();
    WriteTime();
}

void CSimulationPropertiesDlg::SetIntegratorChoice(CSimulation::IntegratorChoice choice, bool changeable) {
    m_givenIntegrator = choice;
    m_integrator->setCurrentIndex(static_cast<int>(choice));
    m_integrator->setEnabled(changeable);
}

CSimulation::IntegratorChoice CSimulationPropertiesDlg::GetIntegratorChoice() const {
    if (!m_accepted || m_integrator->currentIndex() < 0) {
        return m_givenIntegrator;
    }
    return static_cast<CSimulation::IntegratorChoice>(m_integrator->currentIndex());
}

CTimeMeasure CSimulationPropertiesDlg::GetTimeStep() const {
    CTimeMeasure step;
    step.Assign(m_accepted ? static_cast<const CTimeMeasure&>(*m_timeCombo) : m_given);
    return step;
}

void CSimulationPropertiesDlg::showEvent(QShowEvent* event) {
    if (!m_selected) {
        m_selected = true;
        if (m_bodyList->count() > 0) {
            // The reference body wherever it stands in the list, else the first.
            m_bodyList->setCurrentIndex(std::max(0, m_bodyList->findData(m_referenceBodyId)));
        }
    }
    QDialog::showEvent(event);
}

void CSimulationPropertiesDlg::FillBodies() {
    if (m_doc) {
        CBodyNameList::AppendTo(*m_bodyList, *m_doc);
    }
}

const char* CSimulationPropertiesDlg::Check(const QString& text, double& value) const {
    return CNumberField::CheckMeasure(text, *m_timeCombo, value);
}

void CSimulationPropertiesDlg::Store(double value) {
    if (m_timeEdit->text() == CNumberField::Format(m_timeValue)) {
        // Untouched: keep every digit of the step rather than the 15 the edit shows.
        value = m_timeValue;
    }
    m_timeValue = value;
    m_timeCombo->SetValue(value);
}

void CSimulationPropertiesDlg::WriteTime() {
    m_timeEdit->setText(CNumberField::Format(m_timeValue));
}

void CSimulationPropertiesDlg::OnTimeEdited() {
    // Leaving the field keeps a good step at once. A bad one waits for OK to be refused: focus
    // moving to Cancel or to another window must not bring up a message.
    double value = 0.0;
    if (Check(m_timeEdit->text(), value) == nullptr) {
        Store(value);
    }
}

void CSimulationPropertiesDlg::OnUnitChanged(int index) {
    if (index < 0) {
        return;
    }
    // A step typed and not yet left is taken first, so the conversion starts from what is shown.
    OnTimeEdited();
    m_timeCombo->SetUnit(index);
    m_timeValue = m_timeCombo->GetValue();
    WriteTime();
}

void CSimulationPropertiesDlg::accept() {
    // The step on screen is read whether or not its edit has been left.
    double value = 0.0;
    if (const char* refusal = Check(m_timeEdit->text(), value)) {
        CMessageSink::ShowMessage(refusal);
        m_timeEdit->setFocus();
        m_timeEdit->selectAll();
        return;
    }
    Store(value);
    if (m_doc) {
        int kind = GetFrameKind();
        int id = -1;
        if (kind == 2) {
            // "Objeto Celeste" with no body to choose leaves the frame as it was.
            kind = m_bodyList->currentIndex() >= 0 ? 2 : -1;
            id = kind == 2 ? m_bodyList->currentData().toInt() : -1;
        }
        // The frame as it was is no change: the scenario stays unmodified.
        const bool same =
            kind == m_doc->GetReferenceFrameMode() && id == m_doc->GetSimulation().GetChosenBodyId();
        if (kind >= 0 && !same) {
            m_doc->SetReferenceFrame(kind, id);
        }
    }
    m_accepted = true;
    QDialog::accept();
}

int CSimulationPropertiesDlg::EditSimulation(CRuvo01Doc& doc, QWidget* parent) {
    CSimulationPropertiesDlg dialog(&doc, parent);
    dialog.SetFrameKind(doc.GetReferenceFrameMode());
    dialog.SetReferenceBodyId(doc.GetSimulation().GetChosenBodyId());
    dialog.SetTimeStep(doc.GetTimeStep());
    dialog.SetIntegratorChoice(doc.GetIntegratorChoice(), !doc.IsRunning());
    if (dialog.exec() != QDialog::Accepted) {
        return 0;
    }
    const CTimeMeasure step = dialog.GetTimeStep();
    const CTimeMeasure before = doc.GetTimeStep();
    // The step as it was is no change: the scenario stays unmodified.
    if (step.GetUnit() != before.GetUnit() || step.GetValue() != before.GetValue()) {
        // The dialog takes only a usable step.
        static_cast<void>(doc.SetTimeStep(step));
    }
    // The list is greyed out during a run and no run starts under a modal dialog, so a change
    // comes only from a stopped or paused scenario, which the document takes.
    if (dialog.GetIntegratorChoice() != doc.GetIntegratorChoice()) {
        (void)doc.SetIntegratorChoice(dialog.GetIntegratorChoice());
    }
    doc.RefreshStatusBar();
    return 1;
}
