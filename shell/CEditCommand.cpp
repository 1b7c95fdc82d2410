#include "shell/CEditCommand.h"

#include <QString>

CEditCommand::CEditCommand(CRuvo01Doc& doc, std::unique_ptr<CEdit> edit)
    : m_doc(doc), m_edit(std::move(edit)) {
    setText(QString::fromStdString(m_edit->GetText()));
}

void CEditCommand::undo() {
    if (m_edit->Undo(m_doc) != 0) {
        setObsolete(true);
    }
}

void CEditCommand::redo() {
    if (!m_pushed) {
        m_pushed = true;
        return;
    }
    if (m_edit->Redo(m_doc) != 0) {
        setObsolete(true);
    }
}
