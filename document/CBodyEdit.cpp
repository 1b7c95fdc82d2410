#include "document/CBodyEdit.h"

#include "document/CRuvo01Doc.h"

#include <cstring>

CBodyEdit::CBodyEdit(std::string text, const CBodySnapshot& before, const CBodySnapshot& after, int hint)
    : CEdit(std::move(text)), m_before(before), m_after(after), m_hint(hint) {}

int CBodyEdit::Undo(CRuvo01Doc& doc) {
    return Apply(doc, m_after, m_before);
}

int CBodyEdit::Redo(CRuvo01Doc& doc) {
    return Apply(doc, m_before, m_after);
}

int CBodyEdit::Apply(CRuvo01Doc& doc, const CBodySnapshot& from, const CBodySnapshot& to) {
    if (!Finds(doc, from)) {
        return -1;
    }
    return doc.RestoreBody(to, m_hint);
}

bool CBodyEdit::Finds(CRuvo01Doc& doc, const CBodySnapshot& expected) {
    const CBodySnapshot current = doc.CaptureBody(expected.id);
    if (current.inWorking != expected.inWorking || current.inInitial != expected.inInitial) {
        return false;
    }
    const auto sameName = [](const CCelestialBody& a, const CCelestialBody& b) {
        return std::strcmp(a.GetNameText(), b.GetNameText()) == 0;
    };
    return (!expected.inWorking || sameName(current.working, expected.working)) &&
           (!expected.inInitial || sameName(current.initial, expected.initial));
}
