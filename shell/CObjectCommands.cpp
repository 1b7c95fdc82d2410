#include "shell/CObjectCommands.h"

#include "core/CMessageSink.h"
#include "dialogs/CActiveObjectDlg.h"
#include "dialogs/CObjectPropertiesDlg.h"
#include "dialogs/CSimulationPropertiesDlg.h"
#include "document/CRuvo01Doc.h"
#include "shell/CMainFrame.h"

CObjectCommands::CObjectCommands(CRuvo01Doc& doc, CMainFrame& frame) : m_doc(doc), m_frame(frame) {}

void CObjectCommands::Insert() {
    CCelestialBody body;
    if (CObjectPropertiesDlg::InsertNewBody(m_doc, &m_frame, body) != 1) {
        return;
    }
    // A refused body (1000 already) is said by the editor.
    static_cast<void>(m_doc.GetEditor().InsertBody(body, CScenarioEditor::kInsert));
    m_frame.RefreshStatusBar();
    m_frame.UpdateCommandStates();
}

void CObjectCommands::Modify() {
    // Copies only: during a run the compute thread rewrites the stored records.
    CCelestialBody active;
    if (m_doc.GetActiveBodyCopy(active) != 0) {
        CMessageSink::ShowMessage("NO hay ningun objeto seleccionado");
        return;
    }
    // The dialog applies only the fields the user changed, onto the body as it is at OK.
    CCelestialBody edited;
    if (CObjectPropertiesDlg::ModifyBodyById(m_doc, active.GetId(), &m_frame, edited) != 1) {
        return;
    }
    // The active body was read just before.
    static_cast<void>(m_doc.GetEditor().ModifyBody(edited, CScenarioEditor::kModify));
    m_frame.RefreshStatusBar();
    m_frame.RefreshDataPage();
}

void CObjectCommands::Delete() {
    CCelestialBody active;
    if (m_doc.GetActiveBodyCopy(active) != 0) {
        CMessageSink::ShowMessage("NO hay objecto celeste seleccionado");
        return;
    }
    const std::string question = std::string("Confirmar borrar el objeto celeste: ") + active.GetNameText();
    if (CMessageSink::AskYesNo(question) != CMessageSink::kYes) {
        return;
    }
    // The active body was read just before.
    static_cast<void>(m_doc.GetEditor().DeleteBody(active.GetId(), CScenarioEditor::kDelete));
    m_frame.RefreshStatusBar();
    m_frame.RefreshDataPage();
    m_frame.UpdateCommandStates();
}

void CObjectCommands::ChooseActive() {
    CActiveObjectDlg::ChooseActiveBody(m_doc, &m_frame);
    // OK with no name chosen leaves no active body and sends no hint: show that too.
    m_frame.RefreshStatusBar();
    m_frame.RefreshDataPage();
}

void CObjectCommands::EditSimulation() {
    // Stores the time step and applies the frame itself; the status bar follows.
    CSimulationPropertiesDlg::EditSimulation(m_doc, &m_frame);
    m_frame.RefreshStatusBar();
    m_frame.RefreshDataPage();
}
