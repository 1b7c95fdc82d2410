#include "document/CInitialBodiesEdit.h"

#include "document/CRuvo01Doc.h"

CInitialBodiesEdit::CInitialBodiesEdit(std::string text, std::vector<CCelestialBody> before)
    : CEdit(std::move(text)), m_before(std::move(before)) {}

int CInitialBodiesEdit::Undo(CRuvo01Doc& doc) {
    return doc.RestoreInitialBodies(m_before);
}

int CInitialBodiesEdit::Redo(CRuvo01Doc& doc) {
    // Every later edit has been taken back, so the working bodies are those copied the first time.
    return doc.SetInitialFromWorking();
}
