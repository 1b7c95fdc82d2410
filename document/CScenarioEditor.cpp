/*
 * Turns edits of bodies into undoable steps. For a single body, the state is captured, the
 * document makes the change and sends its own hints, the state is captured again, and an edit
 * holding both goes to the recorder. The first capture has to come before the change, which
 * overwrites or removes what it reads. A drag reaches this code already applied, so its earlier
 * state is rebuilt from the caller's copy. An operation that returns -1 records nothing.
 */
#include "document/CScenarioEditor.h"

#include "core/CMessageSink.h"
#include "document/CBodyEdit.h"
#include "document/CDocumentObserver.h"
#include "document/CInitialBodiesEdit.h"
#include "document/CRuvo01Doc.h"
#include "document/CTrailEdit.h"

#include <vector>

namespace {

std::string StepName(const char* verb, const CCelestialBody& body) {
    return std::string(verb) + " " + body.GetNameText();
}

} // namespace

CScenarioEditor::CScenarioEditor(CRuvo01Doc& doc) : m_doc(doc) {}

void CScenarioEditor::SetRecorder(CEditRecorder* recorder) {
    m_recorder = recorder;
}

CEditRecorder* CScenarioEditor::GetRecorder() const {
    return m_recorder;
}

// Runs after the change is applied: without a recorder the edit is destroyed on return and the
// change stays.
void CScenarioEditor::Record(std::unique_ptr<CEdit> edit) {
    if (m_recorder) {
        m_recorder->Record(std::move(edit));
    }
}

int CScenarioEditor::InsertBody(CCelestialBody& body, const char* verb) {
    const int id = m_doc.InsertBody(body);
    if (id < 0) {
        CMessageSink::ShowMessage("Cuerpo no insertado.");
        return -1;
    }
    // The id was free in both lists: before the insert the body was nowhere.
    CBodySnapshot before;
    // The otherwise empty snapshot still carries the id, which tells whose absence it describes.
    before.id = id;
    const CBodySnapshot after = m_doc.CaptureBody(id);
    Record(std::make_unique<CBodyEdit>(StepName(verb, after.working), before, after,
                                       CDocumentObserver::kHintModified));
    return id;
}

int CScenarioEditor::ModifyBody(const CCelestialBody& body, const char* verb) {
    const CBodySnapshot before = m_doc.CaptureBody(body.GetId());
    if (!before.inWorking) {
        return -1;
    }
    m_doc.ModifyBody(body);
    const CBodySnapshot after = m_doc.CaptureBody(body.GetId());
    Record(std::make_unique<CBodyEdit>(StepName(verb, after.working), before, after,
                                       CDocumentObserver::kHintModified));
    return 0;
}

int CScenarioEditor::DeleteBody(int id, const char* verb) {
    const CBodySnapshot before = m_doc.CaptureBody(id);
    // A body missing from the working list ends here, before the document is asked to delete
    // anything.
    if (!before.inWorking || m_doc.DeleteBody(id) != 0) {
        return -1;
    }
    const CBodySnapshot after = m_doc.CaptureBody(id);
    // Named from the earlier snapshot, since the later one no longer has a working body.
    Record(std::make_unique<CBodyEdit>(StepName(verb, before.working), before, after,
                                       CDocumentObserver::kHintModified));
    return 0;
}

int CScenarioEditor::BodyDragged(const CCelestialBody& atStart, int hint) {
    const CBodySnapshot after = m_doc.CaptureBody(atStart.GetId());
    if (!after.inWorking) {
        return -1;
    }
    // A click is a drag that went nowhere: nothing to take back.
    if (after.working.GetPosition() == atStart.GetPosition() &&
        after.working.GetVelocity() == atStart.GetVelocity()) {
        return 0;
    }
    // A drag touches the working record only.
    CBodySnapshot before = after;
    // Copying the later snapshot keeps the initial list's part equal on both sides. Dragged from x
    // = 1 to x = 5, the working body has 1 before and 5 after, and nothing else differs.
    before.working = atStart;
    const char* verb = hint == CDocumentObserver::kHintVelocityDragged ? kVelocity : kMove;
    // Undone and redone as a position drag, whatever was dragged: the views then rebuild every
    // body, which a velocity of the body the frame follows needs too.
    Record(std::make_unique<CBodyEdit>(StepName(verb, after.working), before, after,
                                       CDocumentObserver::kHintPositionDragged));
    return 0;
}

int CScenarioEditor::SetInitialFromWorking() {
    std::vector<CCelestialBody> before;
    // Copied first, because the next call replaces this list.
    m_doc.CopyInitialBodies(before);
    m_doc.SetInitialFromWorking();
    Record(std::make_unique<CInitialBodiesEdit>(kSetInitial, std::move(before)));
    return 0;
}

int CScenarioEditor::SetTrailForAll(int on) {
    // Any non-zero value becomes 1, so the document and the edit get the same number.
    on = on ? 1 : 0;
    std::vector<CBodySnapshot> before;
    const int count = m_doc.GetBodyCount();
    before.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        CCelestialBody body;
        if (m_doc.GetBodyCopy(i, body) == 0) {
            before.push_back(m_doc.CaptureBody(body.GetId()));
        }
    }
    // Read before SetTrailOption below overwrites it; the edit needs the old value.
    const int optionBefore = m_doc.GetTrailOption();
    m_doc.SetTrailForAll(on);
    m_doc.SetTrailOption(on);
    Record(std::make_unique<CTrailEdit>(kTrail, on, optionBefore, std::move(before)));
    return 0;
}
