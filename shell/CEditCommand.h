#pragma once

#include "document/CEdit.h"

#include <QUndoCommand>

#include <memory>

class CRuvo01Doc;

// One edit of the scenario on the main frame's undo stack. It arrives done already, so the push
// does not apply it again. An edit that no longer applies (its body is gone) makes itself
// obsolete, and the stack drops it. User-interface thread only.
class CEditCommand : public QUndoCommand {
public:
    CEditCommand(CRuvo01Doc& doc, std::unique_ptr<CEdit> edit);

    void undo() override;
    void redo() override;

private:
    CRuvo01Doc& m_doc;
    std::unique_ptr<CEdit> m_edit;
    bool m_pushed = false; // the first redo is the push of an edit already applied
};
