#include "document/CScenarioEditor.h"

#include "document/CRuvo01Doc.h"
#include "document/ScenarioTestSupport.h"
#include "support/RecordingSink.h"
#include "support/ScenarioLists.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Keeps every edit the editor hands over, as the frame's stack would.
class KeepingRecorder : public CEditRecorder {
public:
    void Record(std::unique_ptr<CEdit> edit) override { edits.push_back(std::move(edit)); }
    std::vector<std::unique_ptr<CEdit>> edits;
};

enum class Moment { Stopped, Paused };

void PrintTo(Moment moment, std::ostream* out) {
    *out << (moment == Moment::Stopped ? "stopped" : "paused");
}

// Ids 0, 1 and 3 (2 was deleted, so a newcomer takes the gap); Tierra dragged while stopped, so
// its working record differs from its initial one, as a drag leaves it. Paused: one step on.
class EditorFixture {
public:
    explicit EditorFixture(Moment moment) {
        m_doc.GetEditor().SetRecorder(&m_recorder);
        for (const char* name : {"Sol", "Tierra", "Marte", "Luna"}) {
            CCelestialBody body = MakeBody(name, name[0] == 'S' ? 2e30 : 6e24, 1e6,
                                           {1e11 * m_doc.GetBodyCount(), 0, 0}, {0, 0, 3e4}, 0x00FFFFFF);
            EXPECT_GE(m_doc.InsertBody(body), 0);
        }
        EXPECT_EQ(0, m_doc.DeleteBody(2));
        DragDirectly(1, {1.2e11, 0, 5e10}, CDocumentObserver::kHintPositionDragged);
        if (moment == Moment::Paused) {
            m_doc.GetSimulation().RequestPause();
            m_doc.GetSimulation().StepOnce();
        }
    }

    // As a view drags: straight into the working record, then the hint.
    void DragDirectly(int id, CVector3 to, int hint) {
        CCelestialBody* body = m_doc.GetBodyById(id);
        ASSERT_NE(body, nullptr);
        if (hint == CDocumentObserver::kHintVelocityDragged) {
            body->SetVelocity(to);
        } else {
            body->SetPosition(to);
        }
        m_doc.UpdateAllViews(hint, body);
    }

    CRuvo01Doc m_doc;
    KeepingRecorder m_recorder;
};

struct EditCase {
    const char* name;
    const char* text; // the step's name
    std::function<void(EditorFixture&)> edit;
};

void PrintTo(const EditCase& c, std::ostream* out) {
    *out << c.name;
}

CCelestialBody Copy(CRuvo01Doc& doc, int id) {
    CCelestialBody body;
    doc.GetBodyCopyById(id, body);
    return body;
}

const EditCase kEditCases[] = {
    {"Insert", "Insertar Venus",
     [](EditorFixture& f) {
         CCelestialBody venus = MakeBody("Venus", 4.8e24, 6e6, {1.08e11, 0, 0}, {0, 0, 3.5e4}, 0x0000FFFF);
         ASSERT_EQ(f.m_doc.GetEditor().InsertBody(venus), 2);
     }},
    {"Paste", "Pegar Luna",
     [](EditorFixture& f) {
         CCelestialBody copy = Copy(f.m_doc, 3);
         copy.SetColour(0x00FFFFFF);
         ASSERT_GE(f.m_doc.GetEditor().InsertBody(copy, CScenarioEditor::kPaste), 0);
     }},
    {"Modify", "Modificar Terra",
     [](EditorFixture& f) {
         CCelestialBody tierra = Copy(f.m_doc, 1);
         tierra.SetName("Terra");
         tierra.SetMass(1.0);
         tierra.SetPosition(3, 4, 5);
         tierra.SetShowVelocity(1);
         ASSERT_EQ(f.m_doc.GetEditor().ModifyBody(tierra), 0);
     }},
    {"DeleteFirst", "Borrar Sol", [](EditorFixture& f) { ASSERT_EQ(f.m_doc.GetEditor().DeleteBody(0), 0); }},
    {"DeleteDragged", "Borrar Tierra",
     [](EditorFixture& f) { ASSERT_EQ(f.m_doc.GetEditor().DeleteBody(1), 0); }},
    {"DragBody", "Mover Luna",
     [](EditorFixture& f) {
         const CCelestialBody atStart = Copy(f.m_doc, 3);
         f.DragDirectly(3, {7e10, 0, 1e10}, CDocumentObserver::kHintPositionDragged);
         f.DragDirectly(3, {8e10, 0, 2e10}, CDocumentObserver::kHintPositionDragged);
         ASSERT_EQ(f.m_doc.GetEditor().BodyDragged(atStart, CDocumentObserver::kHintPositionDragged), 0);
     }},
    {"DragVelocity", "Cambiar velocidad Sol",
     [](EditorFixture& f) {
         const CCelestialBody atStart = Copy(f.m_doc, 0);
         f.DragDirectly(0, {1e3, 0, 2e3}, CDocumentObserver::kHintVelocityDragged);
         ASSERT_EQ(f.m_doc.GetEditor().BodyDragged(atStart, CDocumentObserver::kHintVelocityDragged), 0);
     }},
    {"SetInitial", "Establecer Objetos Iniciales",
     [](EditorFixture& f) { ASSERT_EQ(f.m_doc.GetEditor().SetInitialFromWorking(), 0); }},
    {"TrailOn", "Rastro", [](EditorFixture& f) { ASSERT_EQ(f.m_doc.GetEditor().SetTrailForAll(1), 0); }},
};

class CScenarioEditorUndo : public ::testing::TestWithParam<std::tuple<EditCase, Moment>> {
protected:
    RecordingSink m_sink;
};

// Every kind of edit, taken back and done again twice over, leaves exactly the lists it found
// and exactly the lists it made: ids, places in both lists and every field.
TEST_P(CScenarioEditorUndo, UndoAndRedoRestoreBothListsExactly) {
    const auto& [edit, moment] = GetParam();
    EditorFixture f(moment);
    const ScenarioLists before = CaptureLists(f.m_doc);
    edit.edit(f);
    ASSERT_EQ(f.m_recorder.edits.size(), 1u);
    CEdit& step = *f.m_recorder.edits.front();
    EXPECT_EQ(step.GetText(), edit.text);
    const ScenarioLists after = CaptureLists(f.m_doc);
    ASSERT_NE(ScenarioDifferences(before, after), "") << "the edit changed nothing";

    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(step.Undo(f.m_doc), 0);
        EXPECT_EQ(ScenarioDifferences(before, CaptureLists(f.m_doc)), "") << "after undo " << round;
        ASSERT_EQ(step.Redo(f.m_doc), 0);
        EXPECT_EQ(ScenarioDifferences(after, CaptureLists(f.m_doc)), "") << "after redo " << round;
    }
    EXPECT_TRUE(m_sink.Messages().empty());
}

INSTANTIATE_TEST_SUITE_P(EveryEdit, CScenarioEditorUndo,
                         ::testing::Combine(::testing::ValuesIn(kEditCases),
                                            ::testing::Values(Moment::Stopped, Moment::Paused)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == Moment::Stopped ? "WhileStopped"
                                                                                : "WhilePaused");
                         });

class CScenarioEditorTest : public ::testing::Test {
protected:
    RecordingSink m_sink;
    EditorFixture m_f{Moment::Stopped};
    RecordingObserver m_hints;
};

// The views learn of an undone insert and delete as of a delete and an insert.
TEST_F(CScenarioEditorTest, UndoneInsertAndDeleteSendTheirHints) {
    m_f.m_doc.AddObserver(&m_hints);
    CCelestialBody venus = MakeBody("Venus", 4.8e24, 6e6, {}, {}, 0);
    const int id = m_f.m_doc.GetEditor().InsertBody(venus);
    m_f.m_doc.SetActiveBodyById(id);
    m_hints.Clear();
    ASSERT_EQ(m_f.m_recorder.edits[0]->Undo(m_f.m_doc), 0);
    EXPECT_EQ(m_hints.Numbers(),
              (std::vector<int>{CDocumentObserver::kHintRemoving, CDocumentObserver::kHintActiveBody}));
    EXPECT_EQ(m_f.m_doc.GetActiveBodyCopy(venus), -1);
    m_hints.Clear();
    ASSERT_EQ(m_f.m_recorder.edits[0]->Redo(m_f.m_doc), 0);
    ASSERT_EQ(m_hints.Hints().size(), 1u);
    EXPECT_EQ(m_hints.Hints()[0].hint, CDocumentObserver::kHintInserted);
    EXPECT_EQ(m_hints.Hints()[0].name, "Venus");
    m_f.m_doc.RemoveObserver(&m_hints);
}

// An edit whose body went by another road, or whose id a newcomer took, changes nothing.
TEST_F(CScenarioEditorTest, AnEditWhoseBodyIsGoneIsRefusedAndChangesNothing) {
    CRuvo01Doc& doc = m_f.m_doc;
    CScenarioEditor& editor = doc.GetEditor();
    CCelestialBody venus = MakeBody("Venus", 4.8e24, 6e6, {}, {}, 0);
    const int id = editor.InsertBody(venus);
    CCelestialBody luna = Copy(doc, 3);
    luna.SetMass(1.0);
    EXPECT_EQ(0, editor.ModifyBody(luna));
    ASSERT_EQ(m_f.m_recorder.edits.size(), 2u);

    EXPECT_EQ(0, doc.DeleteBody(3));
    EXPECT_EQ(0, doc.DeleteBody(id));
    CCelestialBody newcomer = MakeBody("Ceres", 9e20, 5e5, {}, {}, 0);
    ASSERT_EQ(doc.InsertBody(newcomer), id);
    const ScenarioLists now = CaptureLists(doc);
    EXPECT_EQ(m_f.m_recorder.edits[1]->Undo(doc), -1); // Luna is gone
    EXPECT_EQ(m_f.m_recorder.edits[0]->Undo(doc), -1); // Venus's id is Ceres's now
    EXPECT_EQ(ScenarioDifferences(now, CaptureLists(doc)), "");
}

// A press and release on a body without a move is no step.
TEST_F(CScenarioEditorTest, ADragThatMovedNothingIsNoStep) {
    const std::size_t steps = m_f.m_recorder.edits.size();
    EXPECT_EQ(m_f.m_doc.GetEditor().BodyDragged(Copy(m_f.m_doc, 3), CDocumentObserver::kHintPositionDragged),
              0);
    EXPECT_EQ(m_f.m_recorder.edits.size(), steps);
    EXPECT_EQ(0, m_f.m_doc.DeleteBody(3));
    EXPECT_EQ(m_f.m_doc.GetEditor().BodyDragged(Copy(m_f.m_doc, 1), CDocumentObserver::kHintPositionDragged),
              0);
    CCelestialBody gone = Copy(m_f.m_doc, 0);
    gone.SetId(3);
    EXPECT_EQ(m_f.m_doc.GetEditor().BodyDragged(gone, CDocumentObserver::kHintPositionDragged), -1);
    EXPECT_EQ(m_f.m_recorder.edits.size(), steps);
}

// A full scenario refuses the body with the message, and there is nothing to undo.
TEST_F(CScenarioEditorTest, InsertIntoAFullScenarioSaysSoAndKeepsNoStep) {
    CRuvo01Doc doc;
    KeepingRecorder recorder;
    doc.GetEditor().SetRecorder(&recorder);
    for (int i = doc.GetBodyCount(); i < CSimulation::kMaxBodies; ++i) {
        CCelestialBody body = MakeBody("p", 1, 1, {double(i), 0, 0}, {}, 0);
        ASSERT_GE(doc.InsertBody(body), 0);
    }
    CCelestialBody extra = MakeBody("Otro", 1, 1, {}, {}, 0);
    EXPECT_EQ(doc.GetEditor().InsertBody(extra), -1);
    EXPECT_EQ(m_sink.Messages(), std::vector<std::string>{"Cuerpo no insertado."});
    EXPECT_TRUE(recorder.edits.empty());
    EXPECT_EQ(doc.GetBodyCount(), CSimulation::kMaxBodies);
}

} // namespace
