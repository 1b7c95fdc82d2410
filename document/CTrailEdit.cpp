#include "document/CTrailEdit.h"

#include "document/CDocumentObserver.h"
#include "document/CRuvo01Doc.h"

CTrailEdit::CTrailEdit(std::string text, int on, int optionBefore, std::vector<CBodySnapshot> before)
    : CEdit(std::move(text)), m_on(on), m_optionBefore(optionBefore), m_before(std::move(before)) {}

int CTrailEdit::Undo(CRuvo01Doc& doc) {
    for (const CBodySnapshot& body : m_before) {
        // A body that went meanwhile stays gone; the others get their trail back.
        if (doc.CaptureBody(body.id).inWorking) {
            // The body is still there and no run is in progress during an undo.
            static_cast<void>(doc.RestoreBody(body, CDocumentObserver::kHintModified));
        }
    }
    doc.SetTrailOption(m_optionBefore);
    return 0;
}

int CTrailEdit::Redo(CRuvo01Doc& doc) {
    doc.SetTrailForAll(m_on);
    doc.SetTrailOption(m_on);
    return 0;
}
