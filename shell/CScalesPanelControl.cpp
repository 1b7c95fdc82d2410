#include "shell/CScalesPanelControl.h"

#include "dialogs/CScalesDlg.h"
#include "document/CDocumentObserver.h"
#include "document/CRuvo01Doc.h"

#include <QAction>

CScalesPanelControl::CScalesPanelControl(CRuvo01Doc& doc, QWidget* window, QAction* action)
    : m_doc(doc), m_window(window), m_action(action) {}

CScalesPanelControl::~CScalesPanelControl() {
    if (m_panel) {
        disconnect(m_panel, nullptr, this, nullptr);
        delete m_panel.data();
    }
}

CScalesDlg* CScalesPanelControl::GetPanel() const {
    return m_panel.data();
}

void CScalesPanelControl::OnCommand(bool checked) {
    if (!checked) {
        // Hidden from the menu: what was typed since the last "Aplicar" is dropped.
        Discard();
    } else if (m_panel) {
        m_panel->raise();
    } else {
        Open();
    }
}

void CScalesPanelControl::Open() {
    auto* panel = new CScalesDlg(m_window);
    panel->SetSpaceMeasure(m_doc.GetDistanceScale());
    panel->SetVelocityMeasure(m_doc.GetVelocityScale());
    panel->SetTimeMeasure(m_doc.GetTimeDisplayUnit());
    connect(panel, &CScalesDlg::notify, this, [this, panel](int item) { OnNotify(panel, item); });
    m_panel = panel;
    panel->CreateModeless();
    m_action->setChecked(true);
}

void CScalesPanelControl::Discard() {
    CScalesDlg* panel = m_panel.data();
    m_panel = nullptr;
    if (panel) {
        disconnect(panel, nullptr, this, nullptr);
        panel->hide();
        // Usually we are inside one of the panel's own button handlers: it goes once they return.
        panel->deleteLater();
    }
    m_action->setChecked(false);
}

void CScalesPanelControl::OnNotify(CScalesDlg* panel, int item) {
    if (panel != m_panel) {
        return;
    }
    if (item == CScalesDlg::kItemClose) {
        panel->hide();
        if (!panel->IsCancelled()) {
            Apply(*panel);
        }
        Discard();
        emit settled();
    } else if (item == CScalesDlg::kItemApply) {
        Apply(*panel);
        emit settled();
    }
}

void CScalesPanelControl::Apply(const CScalesDlg& panel) {
    CDistanceMeasure space;
    CVelocityMeasure velocity;
    CTimeMeasure time;
    panel.CopySpaceMeasure(space);
    panel.CopyVelocityMeasure(velocity);
    panel.CopyTimeMeasure(time);
    // A row the user left alone may show an older value than the document's (a zoom while
    // the panel was being read): only what the user changed is written.
    if (panel.IsSpaceChanged()) {
        // A scale the document refuses stays as it was, and the panel follows the document.
        static_cast<void>(m_doc.SetDistanceScale(space));
    }
    if (panel.IsVelocityChanged()) {
        static_cast<void>(m_doc.SetVelocityScale(velocity));
    }
    if (panel.IsTimeChanged()) {
        static_cast<void>(m_doc.SetTimeDisplayUnit(time));
    }
}

void CScalesPanelControl::Follow(int hint) {
    if (!m_panel) {
        return;
    }
    using Hint = CDocumentObserver;
    if (hint == Hint::kHintDistanceScale || hint == Hint::kHintFrame) {
        m_panel->FollowSpaceMeasure(m_doc.GetDistanceScale());
    }
    if (hint == Hint::kHintVelocityScale || hint == Hint::kHintFrame) {
        m_panel->FollowVelocityMeasure(m_doc.GetVelocityScale());
    }
    if (hint == Hint::kHintFrame) {
        m_panel->FollowTimeMeasure(m_doc.GetTimeDisplayUnit());
    }
}
