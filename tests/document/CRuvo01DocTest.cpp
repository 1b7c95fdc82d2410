/*
 * Drives a CRuvo01Doc through insertions, edits, deletions, scales, frames, runs and merges, and
 * checks what the document holds afterwards, which hints its observers got and whether it counts
 * as modified. Hints are checked by number and order, and small observers look back into the
 * document from inside a hint to pin down what is already true when it arrives. The threaded tests
 * run the engine on a compute thread while a display thread takes the states out of the document's
 * buffer, with the test thread acting as the user interface. The last tests step a touching pair
 * and let SettleMerges pass the merge on to the observers.
 */
#include "document/CRuvo01Doc.h"

#include "document/ScenarioTestSupport.h"
#include "support/CountingHost.h"
#include "support/Measures.h"
#include "support/RecordingSink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <thread>

namespace {

// Members are built in the order written and destroyed in reverse, so the sink exists before the
// document is constructed and is still there when it is destroyed.
class CRuvo01DocTest : public ::testing::Test {
protected:
    // The observer joins after the document is constructed, so what it records comes from calls
    // made by the test itself.
    void SetUp() override { m_doc.AddObserver(&m_observer); }

    // The body is a local, so the caller learns its id from the return value alone: the new id, or
    // -1 when the document refuses the body. The default mass of 1.0 and the origin suit tests
    // that care about neither.
    int Insert(const std::string& name, CVector3 position = {}, double mass = 1.0) {
        CCelestialBody body = MakeBody(name, mass, 1.0, position, {}, 65280);
        return m_doc.InsertBody(body);
    }

    RecordingSink m_sink;
    CRuvo01Doc m_doc;
    RecordingObserver m_observer;
};

TEST_F(CRuvo01DocTest, AFreshDocumentHasTheNewDocumentDefaults) {
    EXPECT_EQ("[Nuevo]", m_doc.GetTitle());
    EXPECT_EQ("", m_doc.GetPathName());
    EXPECT_FALSE(m_doc.IsModified());
    EXPECT_EQ(0, m_doc.GetBodyCount());
    // Having no active body shows in three ways: a null pointer from GetActiveBody, -1 as the
    // result of GetActiveBodyCopy and -1 as the id.
    EXPECT_EQ(nullptr, m_doc.GetActiveBody());
    CCelestialBody out;
    EXPECT_EQ(-1, m_doc.GetActiveBodyCopy(out));
    EXPECT_EQ(-1, m_doc.GetActiveBodyId());

    EXPECT_EQ(4, m_doc.GetDistanceScale().GetUnit());
    EXPECT_EQ(0.005, m_doc.GetDistanceScale().GetValue());
    // 0.005 in unit 4 gives 7.48e8 in SI, so one such unit is worth 1.496e11 m. The float getter
    // below must agree within float precision.
    EXPECT_DOUBLE_EQ(7.48e8, m_doc.GetDistanceScaleSI());
    EXPECT_FLOAT_EQ(7.48e8f, m_doc.GetDistanceScaleSIf());
    EXPECT_EQ(7, m_doc.GetVelocityScale().GetUnit());
    EXPECT_EQ(1.5, m_doc.GetVelocityScale().GetValue());
    // 1.5 in unit 7 gives 4166.67 m/s, about 2777.78 m/s for one unit. The quotient has no exact
    // binary form, hence the tolerance.
    EXPECT_NEAR(4166.6666666666667, m_doc.GetVelocityScaleSI(), 1e-9);
    EXPECT_EQ(2, m_doc.GetTimeStep().GetUnit());
    EXPECT_EQ(1.0, m_doc.GetTimeStep().GetValue());
    EXPECT_EQ(2, m_doc.GetTimeDisplayUnit().GetUnit());
    EXPECT_EQ(1.0, m_doc.GetTimeDisplayUnit().GetValue());

    EXPECT_EQ(0, m_doc.GetReferenceFrameMode());
    EXPECT_EQ("Origen Absoluto", m_doc.GetFrameLabel());
    EXPECT_EQ(0, m_doc.GetTrailOption());
    EXPECT_FALSE(m_doc.IsRunning());
    // Addresses are compared: the simulation must use the very integrator the document hands out,
    // not an equal one, so that settings made through the document reach the engine.
    EXPECT_EQ(&m_doc.GetIntegrator(), m_doc.GetSimulation().GetIntegrator());
    EXPECT_TRUE(m_sink.Messages().empty());
}

TEST_F(CRuvo01DocTest, TheNewDocumentRoutineSetsTheScalesUnitFirstAndKeepsTheBodies) {
    Insert("Sol");
    CDistanceMeasure distance;
    distance.SetUnit(CDistanceMeasure::kMetres);
    distance.SetValue(3.0);
    EXPECT_EQ(0, m_doc.SetDistanceScale(distance));
    m_doc.SetTitle("otro.rvm");
    // Drops the hints of the insertion and of the scale change, so that the list below holds those
    // of OnNewDocument alone.
    m_observer.Clear();

    EXPECT_EQ(0, m_doc.OnNewDocument());
    EXPECT_EQ((std::vector<int>{3, 4}), m_observer.Numbers());
    EXPECT_EQ("[Nuevo]", m_doc.GetTitle());
    // The insertion and the new distance scale had marked the document, so the routine has to
    // clear the flag after it sets the scales, since setting a scale marks it too.
    EXPECT_FALSE(m_doc.IsModified());
    EXPECT_EQ(1, m_doc.GetBodyCount());
    // Setting the value before the unit would have converted 0.005 m into UA.
    EXPECT_EQ(0.005, m_doc.GetDistanceScale().GetValue());
    EXPECT_EQ(1.5, m_doc.GetVelocityScale().GetValue());
}

TEST_F(CRuvo01DocTest, InsertBodySendsHintZeroWithTheCallersBodyAndItsNewId) {
    CCelestialBody first = MakeBody("Sol", 1.989e30, 6.95e8, {}, {}, 65535);
    CCelestialBody second = MakeBody("Tierra", 5.97e24, 6378140, {1.496e11, 0, 0}, {0, 0, 29790}, 16711680);
    EXPECT_EQ(0, m_doc.InsertBody(first));
    EXPECT_EQ(1, m_doc.InsertBody(second));
    // InsertBody writes the id into the caller's own object, which is why it needs a variable and
    // not a temporary. The ids count up from 0 here.
    EXPECT_EQ(0, first.GetId());
    EXPECT_EQ(1, second.GetId());
    ASSERT_EQ(2u, m_observer.Hints().size());
    EXPECT_EQ(0, m_observer.Hints()[1].hint);
    EXPECT_EQ(1, m_observer.Hints()[1].id);
    EXPECT_EQ("Tierra", m_observer.Hints()[1].name);
    EXPECT_EQ(2, m_doc.GetBodyCount());
    // The simulation holds an initial list beside the working bodies. With no run in progress an
    // insertion goes into both, so the two counts agree.
    EXPECT_EQ(2, m_doc.GetSimulation().GetInitialList().GetCount());
    EXPECT_TRUE(m_doc.IsModified());
}

TEST_F(CRuvo01DocTest, TheTrailOptionMarksEveryInsertedBody) {
    m_doc.SetTrailOption(1);
    CCelestialBody body = MakeBody("Cometa", 1.0, 1.0, {}, {}, 1);
    // The body asks for no trail, yet it is stored with one: the document's option wins over the
    // flag the body brings along.
    body.SetTrail(0);
    const int id = m_doc.InsertBody(body);
    CCelestialBody stored;
    ASSERT_EQ(0, m_doc.GetBodyCopyById(id, stored));
    EXPECT_EQ(1, stored.GetTrail());

    m_doc.SetTrailOption(0);
    CCelestialBody plain = MakeBody("Roca", 1.0, 1.0, {}, {}, 1);
    ASSERT_EQ(0, m_doc.GetBodyCopyById(m_doc.InsertBody(plain), stored));
    EXPECT_EQ(0, stored.GetTrail());
}

TEST_F(CRuvo01DocTest, ARefusedBodySendsNoHint) {
    for (int i = 0; i < CSimulation::kMaxBodies; ++i) {
        // In an empty document the ids follow the order of insertion, so body i gets id i until
        // the limit is reached.
        ASSERT_EQ(i, Insert(std::string("B") + std::to_string(i), {static_cast<double>(i), 0, 0}));
    }
    m_observer.Clear();
    CCelestialBody extra = MakeBody("Sobrante", 1.0, 1.0, {}, {}, 1);
    EXPECT_EQ(-1, m_doc.InsertBody(extra));
    // A refused body ends with id -1, the same value InsertBody returns, so it can't be mistaken
    // for a stored one.
    EXPECT_EQ(-1, extra.GetId());
    EXPECT_TRUE(m_observer.Hints().empty());
    EXPECT_EQ(CSimulation::kMaxBodies, m_doc.GetBodyCount());
}

TEST_F(CRuvo01DocTest, ModifyBodyRefreshesTheStatusBarOnlyForTheActiveBody) {
    CountingHost host;
    m_doc.SetHost(&host);
    const int sun = Insert("Sol");
    const int earth = Insert("Tierra");
    m_doc.SetActiveBodyById(sun);
    // Setting the active body has sent a hint of its own, which must not count among those of the
    // edit.
    m_observer.Clear();

    CCelestialBody body;
    ASSERT_EQ(0, m_doc.GetBodyCopyById(earth, body));
    body.SetMass(42.0);
    EXPECT_EQ(0, m_doc.ModifyBody(body));
    // The edited body is not the active one, so the status bar has nothing new to show. The views
    // still get hint 1, because they draw both bodies.
    EXPECT_EQ(0, host.refreshes);
    ASSERT_EQ(1u, m_observer.Hints().size());
    EXPECT_EQ(1, m_observer.Hints()[0].hint);
    EXPECT_EQ(earth, m_observer.Hints()[0].id);
    CCelestialBody stored;
    ASSERT_EQ(0, m_doc.GetBodyCopyById(earth, stored));
    EXPECT_EQ(42.0, stored.GetMass());

    // Giving the active body back unchanged is enough for a refresh: the document goes by the id
    // and does not look for a difference.
    ASSERT_EQ(0, m_doc.GetBodyCopyById(sun, body));
    m_doc.ModifyBody(body);
    EXPECT_EQ(1, host.refreshes);
    EXPECT_TRUE(m_sink.Messages().empty());
}

TEST_F(CRuvo01DocTest, WithoutAHostTheStatusBarRefreshSaysSo) {
    const int sun = Insert("Sol");
    m_doc.SetActiveBodyById(sun);
    CCelestialBody body;
    ASSERT_EQ(0, m_doc.GetBodyCopyById(sun, body));
    m_doc.ModifyBody(body);
    // The missing host costs a message and not the edit: ModifyBody reports it through the sink
    // and returns normally.
    EXPECT_EQ(std::vector<std::string>{"Error en actualizar la barra de estado."}, m_sink.Messages());

    CountingHost host;
    m_doc.SetHost(&host);
    m_doc.RefreshStatusBar();
    EXPECT_EQ(1, host.refreshes);
    // Still the one message from before the host was set; with a host the refresh goes through
    // without another.
    EXPECT_EQ(1u, m_sink.Messages().size());
}

// Looks the active body up while hint 5 is being handled, as the status bar does.
class ActiveBodyProbe : public CDocumentObserver {
public:
    explicit ActiveBodyProbe(CRuvo01Doc& doc) : m_doc(doc) {}
    void OnUpdate(int hint, const CCelestialBody*) override {
        if (hint == 5) {
            // Hint 5 may arrive without a body, so the probe asks the document instead of using
            // its argument. It copies the name at once, because the pointer leads to a body that
            // may be gone when the test checks it.
            const CCelestialBody* active = m_doc.GetActiveBody();
            seen.push_back(active ? active->GetNameText() : "(ninguno)");
        }
    }
    std::vector<std::string> seen;

private:
    CRuvo01Doc& m_doc;
};

TEST_F(CRuvo01DocTest, DeletingTheActiveBodySendsTwoThenFiveWhileItIsStillThere) {
    Insert("Sol");
    const int earth = Insert("Tierra");
    m_doc.SetActiveBodyById(earth);
    ActiveBodyProbe probe(m_doc);
    m_doc.AddObserver(&probe);
    m_observer.Clear();
    m_doc.SetModified(false);

    EXPECT_EQ(0, m_doc.DeleteBody(earth));
    // Hint 2 comes first and carries the body about to go; hint 5 follows with none. Views that
    // keep something for the body need its id and name while they can still be read.
    ASSERT_EQ((std::vector<int>{2, 5}), m_observer.Numbers());
    EXPECT_EQ(earth, m_observer.Hints()[0].id);
    EXPECT_EQ("Tierra", m_observer.Hints()[0].name);
    EXPECT_FALSE(m_observer.Hints()[1].hasBody);
    // Inside hint 5 the active body could still be looked up, while the lines below find none: the
    // body is taken out after both hints have been delivered.
    EXPECT_EQ(std::vector<std::string>{"Tierra"}, probe.seen);
    EXPECT_EQ(nullptr, m_doc.GetActiveBody());
    EXPECT_EQ(-1, m_doc.GetActiveBodyId());
    EXPECT_EQ(1, m_doc.GetBodyCount());
    EXPECT_EQ(1, m_doc.GetSimulation().GetInitialList().GetCount());
    EXPECT_TRUE(m_doc.IsModified());

    // The id is remembered: the next body to get it becomes the active one.
    EXPECT_EQ(earth, Insert("Luna"));
    ASSERT_NE(nullptr, m_doc.GetActiveBody());
    EXPECT_STREQ("Luna", m_doc.GetActiveBody()->GetNameText());
    // The probe is a local and goes before the fixture's document does, so it has to leave the
    // list of observers first.
    m_doc.RemoveObserver(&probe);
}

TEST_F(CRuvo01DocTest, DeletingAnUnknownIdChangesNothing) {
    Insert("Sol");
    m_observer.Clear();
    // No body has id 7, so the call fails before any hint goes out. A view told of the removal
    // would otherwise drop something that is still there.
    EXPECT_EQ(-1, m_doc.DeleteBody(7));
    EXPECT_TRUE(m_observer.Hints().empty());
    EXPECT_EQ(1, m_doc.GetBodyCount());
}

TEST_F(CRuvo01DocTest, ChoosingTheActiveBody) {
    const int sun = Insert("Sol");
    const int earth = Insert("Tierra");
    m_observer.Clear();

    // A null pointer is accepted and sends no hint, in contrast to a real body, which sends hint 5
    // by either of the two ways below.
    m_doc.SetActiveBody(nullptr);
    EXPECT_TRUE(m_observer.Hints().empty());
    EXPECT_EQ(nullptr, m_doc.GetActiveBody());

    m_doc.SetActiveBody(m_doc.GetBodyById(earth));
    EXPECT_EQ(std::vector<int>{5}, m_observer.Numbers());
    EXPECT_EQ(earth, m_doc.GetActiveBodyId());

    EXPECT_EQ(0, m_doc.SetActiveBodyById(sun));
    EXPECT_EQ((std::vector<int>{5, 5}), m_observer.Numbers());
    CCelestialBody copy;
    ASSERT_EQ(0, m_doc.GetActiveBodyCopy(copy));
    EXPECT_STREQ("Sol", copy.GetNameText());

    // An id that matches no body (the chooser's OK with nothing chosen) leaves none, silently.
    EXPECT_EQ(0, m_doc.SetActiveBodyById(-1));
    EXPECT_EQ((std::vector<int>{5, 5}), m_observer.Numbers());
    EXPECT_EQ(nullptr, m_doc.GetActiveBody());
    EXPECT_EQ(-1, m_doc.GetActiveBodyCopy(copy));
}

TEST_F(CRuvo01DocTest, LookupsByIndexAndById) {
    Insert("Sol");
    Insert("Tierra");
    CCelestialBody out;
    ASSERT_EQ(0, m_doc.GetBodyCopy(1, out));
    EXPECT_STREQ("Tierra", out.GetNameText());
    // Index 2 equals the count and is the first one past the end. Both it and -1 must be refused
    // with -1 and not read outside the list.
    EXPECT_EQ(-1, m_doc.GetBodyCopy(2, out));
    EXPECT_EQ(-1, m_doc.GetBodyCopy(-1, out));
    EXPECT_EQ(-1, m_doc.GetBodyCopyById(5, out));
    ASSERT_NE(nullptr, m_doc.GetBodyAt(0));
    EXPECT_STREQ("Sol", m_doc.GetBodyAt(0)->GetNameText());
    EXPECT_EQ(nullptr, m_doc.GetBodyAt(2));
    // Index and id agree here because nothing has been deleted. Both lookups must lead to the same
    // stored object, so the pointers themselves are compared.
    EXPECT_EQ(m_doc.GetBodyAt(1), m_doc.GetBodyById(1));
    EXPECT_EQ(nullptr, m_doc.GetBodyById(9));
}

TEST_F(CRuvo01DocTest, ReferenceFramesAndTheirLabels) {
    Insert("Sol", {0, 0, 0}, 3.0);
    const int earth = Insert("Tierra", {4.0, 0, 0}, 1.0);
    m_observer.Clear();

    m_doc.SetReferenceFrame(1, -1);
    EXPECT_EQ(1, m_doc.GetReferenceFrameMode());
    EXPECT_EQ("Origen C.M.", m_doc.GetFrameLabel());
    // Masses 3 at x = 0 and 1 at x = 4 put the centre of mass at (3·0 + 1·4) / 4 = 1.
    EXPECT_DOUBLE_EQ(1.0, m_doc.GetFrameOrigin().x);

    m_doc.SetReferenceFrame(2, earth);
    EXPECT_EQ("Origen Tierra", m_doc.GetFrameLabel());
    EXPECT_DOUBLE_EQ(4.0, m_doc.GetFrameOrigin().x);

    m_doc.SetReferenceFrame(7, 0); // not a frame: nothing changes, but the views hear of it
    EXPECT_EQ(2, m_doc.GetReferenceFrameMode());

    EXPECT_EQ(0, m_doc.DeleteBody(earth));
    // The frame stays in mode 2 although the body it follows has gone, and the label has no name
    // left to show.
    EXPECT_EQ("error", m_doc.GetFrameLabel());

    m_doc.SetReferenceFrame(0, 5);
    EXPECT_EQ("Origen Absoluto", m_doc.GetFrameLabel());
    EXPECT_EQ(0.0, m_doc.GetFrameOrigin().x);
    // Mode 0 follows no body, so the 5 passed above is not kept and the chosen id goes back to -1.
    EXPECT_EQ(-1, m_doc.GetSimulation().GetChosenBodyId());
    // The first three 8s come from the frame calls, the one with mode 7 included. Then 2 and 5
    // come from the deletion, which sends 5 although no body was active, and the last 8 from the
    // return to mode 0.
    EXPECT_EQ((std::vector<int>{8, 8, 8, 2, 5, 8}), m_observer.Numbers());
}

// The frame as the first observer of each hint with a body finds it.
class FrameAtHint : public CDocumentObserver {
public:
    explicit FrameAtHint(const CRuvo01Doc& doc) : m_doc(doc) {}
    void OnUpdate(int hint, const CCelestialBody* body) override {
        // Hints without a body are left out, such as the 5 that ends a deletion, so the entry for
        // a deletion is that of hint 2. The frame is copied at this moment because later calls
        // will change it.
        if (body) {
            m_seen.push_back(
                {hint, m_doc.GetSimulation().GetFrameOrigin(), m_doc.GetSimulation().GetFrameVelocity()});
        }
    }
    struct Seen {
        int hint;
        CVector3 origin;
        CVector3 velocity;
    };
    const CRuvo01Doc& m_doc;
    std::vector<Seen> m_seen;
};

// One way of choosing the frame for the run of edits below. The name ends up in the trace of a
// failure.
struct FrameEditCase {
    const char* name;
    int mode;
    bool followsEdited; // in mode 2: the frame follows the body edited, or another
};

// An insertion, an edit or a deletion (and an undo, which puts a body back or takes it away) of
// a body the frame depends on moves the frame: every view and panel told of it must already find
// the frame the change leaves, as a recomputation afterwards gives it.
TEST_F(CRuvo01DocTest, BodyEditsTellTheFrameTheyLeave) {
    for (const FrameEditCase& c :
         {FrameEditCase{"centre of mass", 1, false},
          FrameEditCase{"the frame follows the body edited", 2, true},
          FrameEditCase{"the frame follows another body", 2, false}, FrameEditCase{"absolute", 0, false}}) {
        SCOPED_TRACE(c.name);
        CRuvo01Doc doc;
        CCelestialBody sun = MakeBody("Sol", 3.0e30, 1.0, {1.0e9, 2.0e8, -3.0e9}, {10, 20, 30}, 65280);
        // Weighs a fifth of the sun, enough for its edits to shift the centre of mass clearly. The
        // move from x = -4.0e10 to 7.0e10 below takes it from about -5.83e9 to 1.25e10.
        CCelestialBody edited = MakeBody("Tierra", 6.0e29, 1.0, {-4.0e10, 0, 5.0e10}, {-3e4, 0, 2e4}, 65280);
        const int sunId = doc.InsertBody(sun);
        const int editedId = doc.InsertBody(edited);
        doc.SetReferenceFrame(c.mode, c.followsEdited ? editedId : sunId);
        FrameAtHint seen(doc);
        doc.AddObserver(&seen);
        // Takes the first hint since the last check and drops the others, so each step is judged
        // by its own. The engine then computes the frame anew from the bodies as they now are. Had
        // the hint gone out before the frame was brought up to date, the recorded origin would be
        // the old one and differ.
        const auto expectTold = [&](const char* what, int hint) {
            SCOPED_TRACE(what);
            ASSERT_FALSE(seen.m_seen.empty());
            const FrameAtHint::Seen told = seen.m_seen.front();
            seen.m_seen.clear();
            EXPECT_EQ(told.hint, hint);
            CSimulation& engine = doc.GetSimulation();
            engine.RecomputeFrame(nullptr);
            EXPECT_EQ(told.origin, engine.GetFrameOrigin());
            EXPECT_EQ(told.velocity, engine.GetFrameVelocity());
        };

        CCelestialBody moved;
        ASSERT_EQ(doc.GetBodyCopyById(editedId, moved), 0);
        // Must be taken before the edit: it is the state that the undo of the edit and later the
        // undo of the deletion put back.
        const CBodySnapshot beforeEdit = doc.CaptureBody(editedId);
        moved.SetPosition({7.0e10, -1.0e9, 2.0e10});
        moved.SetVelocity({5e3, 6e3, -7e3});
        doc.ModifyBody(moved);
        expectTold("edit", CDocumentObserver::kHintModified);
        EXPECT_EQ(0, doc.RestoreBody(beforeEdit, CDocumentObserver::kHintModified));
        expectTold("undo of the edit", CDocumentObserver::kHintModified);

        // The hint goes out while the body can still be found, yet the frame must already be the
        // one without it. In the case where the frame follows this very body, that is whatever the
        // engine makes of a chosen body that is missing.
        EXPECT_EQ(0, doc.DeleteBody(editedId));
        expectTold("deletion", CDocumentObserver::kHintRemoving);
        // The caller passes the hint for a modification here too, but the body is absent, so the
        // restore puts it back and the views are told of an insertion.
        EXPECT_EQ(0, doc.RestoreBody(beforeEdit, CDocumentObserver::kHintModified));
        expectTold("undo of the deletion", CDocumentObserver::kHintInserted);
        // A snapshot with an id and no body stands for absence. Restoring it takes the body away,
        // and the hint is again the one for what happened and not the one passed.
        CBodySnapshot gone;
        gone.id = editedId;
        EXPECT_EQ(0, doc.RestoreBody(gone, CDocumentObserver::kHintModified));
        expectTold("redo of the deletion", CDocumentObserver::kHintRemoving);

        CCelestialBody comet = MakeBody("Cometa", 9.0e29, 1.0, {2.0e11, 3.0e10, 0}, {0, 1e4, 0}, 65280);
        EXPECT_GE(doc.InsertBody(comet), 0);
        expectTold("insertion", CDocumentObserver::kHintInserted);
        // The observer is destroyed before the document at the end of the loop body, so it
        // unregisters first.
        doc.RemoveObserver(&seen);
    }
}

TEST_F(CRuvo01DocTest, SetTrailForAllMarksEveryBodyInBothLists) {
    Insert("Sol");
    Insert("Tierra");
    Insert("Luna");
    for (int on : {1, 0}) {
        EXPECT_EQ(0, m_doc.SetTrailForAll(on));
        for (int i = 0; i < 3; ++i) {
            CCelestialBody body;
            ASSERT_EQ(0, m_doc.GetBodyCopy(i, body));
            EXPECT_EQ(on, body.GetTrail());
            // The initial bodies come back when a run is stopped, so a trail set in the working
            // list alone would be lost there. Both values of the flag are tried, because switching
            // off must reach both lists as well.
            ASSERT_EQ(0, m_doc.GetSimulation().GetInitialList().GetAt(i, body));
            EXPECT_EQ(on, body.GetTrail());
        }
    }
    EXPECT_TRUE(m_sink.Messages().empty());
}

TEST_F(CRuvo01DocTest, TheTimeDisplayUnitTakesValueAndUnit) {
    CTimeMeasure days;
    // The unit goes first, because a change of unit converts the value already held, and a 2.0 set
    // earlier could end as another number.
    days.SetUnit(CTimeMeasure::kDays);
    days.SetValue(2.0);
    m_observer.Clear();
    EXPECT_EQ(0, m_doc.SetTimeDisplayUnit(days));
    EXPECT_EQ(3, m_doc.GetTimeDisplayUnit().GetUnit());
    EXPECT_EQ(2.0, m_doc.GetTimeDisplayUnit().GetValue());
    EXPECT_STREQ("dia", m_doc.GetTimeDisplayUnit().GetUnitNameText());
    // Neither this unit nor the time step below sends a hint, so code that shows them has to read
    // them again by itself.
    EXPECT_TRUE(m_observer.Hints().empty());

    CTimeMeasure step;
    step.SetUnit(CTimeMeasure::kMinutes);
    step.SetValue(30.0);
    EXPECT_EQ(0, m_doc.SetTimeStep(step));
    EXPECT_EQ(1, m_doc.GetTimeStep().GetUnit());
    EXPECT_EQ(30.0, m_doc.GetTimeStep().GetValue());
    EXPECT_TRUE(m_observer.Hints().empty());
}

// Every setter of a scale, the time step and the time display unit takes a measure only when
// it and its SI value are normal numbers above zero; a refused one changes nothing at all.
TEST_F(CRuvo01DocTest, ScaleSettersRefuseWhatIsNotAUsableNumber) {
    const double inf = std::numeric_limits<double>::infinity();
    // Each row is tried with each of the four setters, 24 refusals in all. The first is a normal
    // number that overflows only in SI: 1e302 times 1.496e11 passes the largest double, about
    // 1.8e308. The last lies below the smallest normal double, about 2.2e-308. NaN fails every
    // ordered comparison, so a test written as "not above zero" catches it and "zero or below"
    // would not.
    struct Value {
        const char* label;
        int unit;
        double value;
    };
    // Unit indexes mean the same for distance and time here (0..4); the velocity ones are 0..4 too.
    const std::vector<Value> refused = {
        {"1e302 in the largest unit", 4, 1e302},
        {"infinity", 1, inf},
        {"NaN", 1, std::nan("")},
        {"zero", 2, 0.0},
        {"below zero", 2, -1.0},
        {"a denormal", 0, 1e-310},
    };
    // The setters take different measure types. Wrapping each in the same two signatures lets one
    // loop run the same values through them all, with the result read back in SI as one number to
    // compare.
    struct Setter {
        const char* label;
        std::function<int(CRuvo01Doc&, int, double)> set;
        std::function<double(const CRuvo01Doc&)> value; // what the document holds, in its unit
    };
    const std::vector<Setter> setters = {
        {"SetDistanceScale",
         [](CRuvo01Doc& d, int unit, double value) {
             return d.SetDistanceScale(MeasureIn<CDistanceMeasure>(unit, value));
         },
         [](const CRuvo01Doc& d) { return d.GetDistanceScale().GetValueSI(); }},
        {"SetVelocityScale",
         [](CRuvo01Doc& d, int unit, double value) {
             return d.SetVelocityScale(MeasureIn<CVelocityMeasure>(unit, value));
         },
         [](const CRuvo01Doc& d) { return d.GetVelocityScale().GetValueSI(); }},
        {"SetTimeStep",
         [](CRuvo01Doc& d, int unit, double value) {
             return d.SetTimeStep(MeasureIn<CTimeMeasure>(unit, value));
         },
         [](const CRuvo01Doc& d) { return d.GetTimeStep().GetValueSI(); }},
        {"SetTimeDisplayUnit",
         [](CRuvo01Doc& d, int unit, double value) {
             return d.SetTimeDisplayUnit(MeasureIn<CTimeMeasure>(unit, value));
         },
         [](const CRuvo01Doc& d) { return d.GetTimeDisplayUnit().GetValueSI(); }},
    };
    for (const Setter& setter : setters) {
        for (const Value& v : refused) {
            SCOPED_TRACE(std::string(setter.label) + ": " + v.label);
            CRuvo01Doc doc;
            RecordingObserver observer;
            doc.AddObserver(&observer);
            // Starts from a clear flag, so that a mark found afterwards can come from the refused
            // call alone.
            doc.SetModified(false);
            const double before = setter.value(doc);
            EXPECT_EQ(-1, setter.set(doc, v.unit, v.value));
            EXPECT_EQ(before, setter.value(doc));
            EXPECT_TRUE(observer.Hints().empty());
            EXPECT_FALSE(doc.IsModified());
        }
        SCOPED_TRACE(setter.label);
        // The counterpart to the refusals: an ordinary 2.0 in unit 3 is accepted, which shows that
        // the setter does not simply answer -1 to everything.
        EXPECT_EQ(0, setter.set(m_doc, 3, 2.0));
    }
}

TEST_F(CRuvo01DocTest, WhatMarksTheScenarioModified) {
    struct Case {
        const char* what;
        bool marks;
        std::function<void(CRuvo01Doc&, int)> action; // gets the id of a body present
    };
    // Marking does not depend on a difference: a body or a scale given back unchanged counts as a
    // change. Hints 6 and 7 mark the document from UpdateAllViews itself, since a drag reaches it
    // as a hint and not through ModifyBody, while hint 9 does not. The frame, the display unit,
    // trails for all and the active body are left out of the flag.
    const Case cases[] = {
        {"insert", true,
         [](CRuvo01Doc& d, int) {
             CCelestialBody b;
             EXPECT_GE(d.InsertBody(b), 0);
         }},
        {"modify", true,
         [](CRuvo01Doc& d, int id) {
             CCelestialBody b;
             d.GetBodyCopyById(id, b);
             d.ModifyBody(b);
         }},
        {"delete", true, [](CRuvo01Doc& d, int id) { EXPECT_EQ(0, d.DeleteBody(id)); }},
        {"velocity drag", true, [](CRuvo01Doc& d, int id) { d.UpdateAllViews(6, d.GetBodyById(id)); }},
        {"position drag", true, [](CRuvo01Doc& d, int id) { d.UpdateAllViews(7, d.GetBodyById(id)); }},
        {"distance scale", true,
         [](CRuvo01Doc& d, int) { EXPECT_EQ(0, d.SetDistanceScale(d.GetDistanceScale())); }},
        {"velocity scale", true,
         [](CRuvo01Doc& d, int) { EXPECT_EQ(0, d.SetVelocityScale(d.GetVelocityScale())); }},
        {"time step", true, [](CRuvo01Doc& d, int) { EXPECT_EQ(0, d.SetTimeStep(d.GetTimeStep())); }},
        {"refused time step", false,
         [](CRuvo01Doc& d, int) {
             CTimeMeasure zero;
             EXPECT_EQ(-1, d.SetTimeStep(zero));
         }},
        {"frame", false, [](CRuvo01Doc& d, int id) { d.SetReferenceFrame(2, id); }},
        {"time display unit", false,
         [](CRuvo01Doc& d, int) {
             // Two days instead of the hour the document starts with: the status bar's unit only.
             EXPECT_EQ(0, d.SetTimeDisplayUnit(MeasureIn<CTimeMeasure>(CTimeMeasure::kDays, 2.0)));
             EXPECT_EQ(CTimeMeasure::kDays, d.GetTimeDisplayUnit().GetUnit());
         }},
        {"trail for all", false, [](CRuvo01Doc& d, int) { d.SetTrailForAll(1); }},
        {"active body", false, [](CRuvo01Doc& d, int id) { d.SetActiveBodyById(id); }},
        {"pause hint", false, [](CRuvo01Doc& d, int) { d.UpdateAllViews(9); }},
    };
    for (const Case& c : cases) {
        CRuvo01Doc doc;
        CCelestialBody body;
        const int id = doc.InsertBody(body);
        // The insertion has just marked the document. Without this the cases expected to mark
        // would pass whatever their action did, and the others would fail.
        doc.SetModified(false);
        c.action(doc, id);
        EXPECT_EQ(c.marks, doc.IsModified()) << c.what;
    }
}

// Unregisters another observer while handling a hint.
class RemovingObserver : public CDocumentObserver {
public:
    RemovingObserver(CRuvo01Doc& doc, CDocumentObserver* victim) : m_doc(doc), m_victim(victim) {}
    // Runs at each hint, so from the second one on it removes an observer that has already left;
    // RemoveObserver has to accept that.
    void OnUpdate(int, const CCelestialBody*) override { m_doc.RemoveObserver(m_victim); }

private:
    CRuvo01Doc& m_doc;
    CDocumentObserver* m_victim;
};

TEST_F(CRuvo01DocTest, ObserversHearInRegistrationOrderUntilTheyLeave) {
    std::vector<std::string> order;
    // The observers write into one shared log, so the order between them can be read off and not
    // just what each one heard.
    struct Named : CDocumentObserver {
        Named(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name)) {}
        void OnUpdate(int hint, const CCelestialBody*) override {
            log.push_back(name + std::to_string(hint));
        }
        std::vector<std::string>& log;
        std::string name;
    };
    Named a(order, "a"), b(order, "b"), c(order, "c");
    CRuvo01Doc doc;
    doc.AddObserver(&a);
    doc.AddObserver(&b);
    doc.AddObserver(&b); // twice is once
    RemovingObserver remover(doc, &c);
    doc.AddObserver(&remover);
    doc.AddObserver(&c);

    // The list of observers shrinks while it is being walked. The walk must neither call the one
    // just removed nor lose its place because of it.
    doc.UpdateAllViews(9);
    EXPECT_EQ((std::vector<std::string>{"a9", "b9"}), order); // c left before its turn
    doc.RemoveObserver(&a);
    doc.UpdateAllViews(4);
    EXPECT_EQ((std::vector<std::string>{"a9", "b9", "b4"}), order);
}

// ---- Readers on other threads while a run goes on.

TEST(CRuvo01DocThreads, CopyLookupsReadWhileTheEngineSteps) {
    RecordingSink sink;
    auto doc = std::make_unique<CRuvo01Doc>();
    // Name, index and id all follow i, which lets the reader below recognise body 3 and body 7
    // without further bookkeeping.
    for (int i = 0; i < 20; ++i) {
        CCelestialBody body =
            MakeBody("Cuerpo " + std::to_string(i), 1e20, 1.0, {1e8 * i, 0, 1e7}, {0, 0, 10.0 * i}, i);
        EXPECT_GE(doc->InsertBody(body), 0);
    }
    doc->SetActiveBodyById(3);
    // The run ends by itself after its 300 steps, so the test joins the compute thread without
    // asking for a stop.
    doc->GetSimulation().SetStepBudget(300);

    std::atomic<bool> done{false};
    std::thread display([&] {
        CBodyList state;
        // Takes states out until Get fails or a state carries a negative time, which this loop
        // treats as the end of the run.
        while (doc->GetStateBuffer().Get(state) == 0 && state.GetTime() >= 0.0) {
        }
    });
    std::thread compute([&] { doc->GetSimulation().Run(doc->GetStateBuffer()); });
    std::thread reader([&] {
        // Failures are counted in a local and checked once after the loop, which keeps the reader
        // fast and the output short however often a lookup goes wrong.
        int bad = 0;
        while (!done.load()) {
            CCelestialBody body;
            if (doc->GetActiveBodyCopy(body) != 0 || std::string(body.GetNameText()) != "Cuerpo 3") {
                ++bad;
            }
            // Nothing is deleted during the run, so index 7 must keep giving id 7 and the count
            // must stay at 20, however the copy falls between the engine's steps.
            if (doc->GetBodyCopy(7, body) != 0 || body.GetId() != 7 || doc->GetBodyCount() != 20) {
                ++bad;
            }
            if (doc->GetActiveBodyId() != 3) {
                ++bad;
            }
        }
        EXPECT_EQ(0, bad);
    });
    // The user-interface thread edits a body while the run goes on.
    for (int i = 0; i < 200; ++i) {
        CCelestialBody body;
        if (doc->GetBodyCopyById(5, body) == 0) {
            body.SetColour(i);
            doc->ModifyBody(body);
        }
    }
    // The order matters: the display thread ends with the run's last state, and the reader is told
    // to finish after both, so its lookups cover the whole run and the moment it ends.
    compute.join();
    display.join();
    done.store(true);
    reader.join();
    EXPECT_EQ(20, doc->GetBodyCount());
    // A clock above zero shows that the engine did step; otherwise the reads would have met
    // nothing to compete with.
    EXPECT_GT(doc->GetSimulation().GetSimulatedTime(), 0.0);
}

// Saving reads the working bodies while the compute thread steps them, and stops nothing.
TEST(CRuvo01DocThreads, SavesWhileTheEngineStepsAndTheRunGoesOn) {
    RecordingSink sink;
    TempDir dir;
    auto doc = std::make_unique<CRuvo01Doc>();
    CCelestialBody sun = MakeBody("Sol", 1.989e30, 7e8, {}, {}, 0x00FFFF);
    CCelestialBody earth = MakeBody("Tierra", 5.97e24, 6.4e6, {1.496e11, 0, 0}, {0, 0, 29790}, 0xFF0000);
    EXPECT_GE(doc->InsertBody(sun), 0);
    EXPECT_GE(doc->InsertBody(earth), 0);
    CSimulation& engine = doc->GetSimulation();
    const double dt = doc->GetTimeStep().GetValueSI();

    std::thread display([&] {
        CBodyList state;
        while (doc->GetStateBuffer().Get(state) == 0 && state.GetTime() >= 0.0) {
        }
    });
    std::thread compute([&] { engine.Run(doc->GetStateBuffer()); });
    // Lets at least three steps go by, so that the saved positions can be told from the initial
    // ones and the clock has a value worth keeping.
    while (engine.GetSimulatedTime() < 3 * dt) {
        std::this_thread::yield();
    }
    // Results are collected while the threads run and checked after the joins. A failed ASSERT
    // returns from the test at once, and destroying a std::thread that is still joinable ends the
    // program.
    std::vector<int> saved;
    for (int i = 0; i < 20; ++i) {
        saved.push_back(doc->SaveScenario(dir.File("en-marcha-" + std::to_string(i) + ".rvm")));
    }
    const bool stillRunning = engine.IsRunning() == 1;
    // The clock is the run's while it goes on.
    const int reset = engine.ResetSimulatedTime();
    // A reset that went through would put the clock back to zero, below the three steps waited for
    // above. The refusal has to leave the time untouched as well as return -1.
    const bool clockKept = engine.GetSimulatedTime() >= 3 * dt;
    // No step budget is set here, so the run goes on until it is asked to stop; the joins would
    // wait without end otherwise.
    doc->RequestStop();
    compute.join();
    display.join();

    EXPECT_EQ(std::vector<int>(20, 0), saved);
    EXPECT_TRUE(stillRunning);
    EXPECT_EQ(-1, reset);
    EXPECT_TRUE(clockKept);
    EXPECT_TRUE(sink.Messages().empty());
    CRuvo01Doc reader;
    ASSERT_EQ(0, reader.LoadScenario(dir.File("en-marcha-19.rvm")));
    ASSERT_EQ(2, reader.GetBodyCount());
    CCelestialBody moved;
    reader.GetBodyCopy(1, moved);
    // Where the run had taken it (it moves about 1e8 m a step), not where it started.
    const CVector3 start = earth.GetPosition();
    // At 29790 m/s and a step of 3600 s the body covers about 1.07e8 m a step, so after three
    // steps it is some 3.2e8 m away. The limit of 1e6 m lies far below that and far above any
    // rounding in the file.
    EXPECT_GT(std::hypot(moved.GetPosition().x - start.x, moved.GetPosition().z - start.z), 1e6);
}

// Reset and load refuse while the engine runs: the compute thread still owns the working bodies.
TEST(CRuvo01DocThreads, ResetAndLoadRefuseWhileARunIsInProgress) {
    RecordingSink sink;
    TempDir dir;
    const std::string path = dir.File("ejemplo.rvm");
    // Written before the run starts, so that the load below is refused because of the run and not
    // for want of a readable file.
    WriteBytes(path, kTenLineExample);
    auto doc = std::make_unique<CRuvo01Doc>();
    for (int i = 0; i < 3; ++i) {
        CCelestialBody body =
            MakeBody(std::string("C") + std::to_string(i), 1e10, 1.0, {1e6 * i, 0, 0}, {}, i);
        EXPECT_GE(doc->InsertBody(body), 0);
    }

    std::thread display([&] {
        CBodyList state;
        while (doc->GetStateBuffer().Get(state) == 0 && state.GetTime() >= 0.0) {
        }
    });
    std::thread compute([&] { doc->GetSimulation().Run(doc->GetStateBuffer()); });
    // Reset and load would be accepted before the run has begun and would change the bodies as the
    // compute thread takes them up, so the test waits until the run shows.
    while (!doc->IsRunning()) {
        std::this_thread::yield();
    }
    const int reset = doc->ResetScenario();
    const int load = doc->LoadScenario(path);
    // Read before the stop: the title must be unchanged right after the refused load, which shows
    // that the refusal comes before anything of the document is replaced.
    const std::string title = doc->GetTitle();
    doc->RequestStop();
    compute.join();
    display.join();

    EXPECT_EQ(-1, reset);
    EXPECT_EQ(-1, load);
    EXPECT_EQ("[Nuevo]", title);
    EXPECT_EQ(3, doc->GetBodyCount());
    // Refusing is told by the result alone; no message goes to the user.
    EXPECT_TRUE(sink.Messages().empty());
    // Once stopped, the same calls go through.
    EXPECT_EQ(0, doc->LoadScenario(path));
    EXPECT_EQ(1, doc->GetBodyCount());
}

// The engine of a document on a compute thread, its states drained by a display thread, as the
// main frame runs it. Waits until the run has taken up the running state.
class DocumentRun {
public:
    explicit DocumentRun(CRuvo01Doc& doc) : m_doc(doc) {
        m_display = std::thread([this] {
            CBodyList state;
            while (m_doc.GetStateBuffer().Get(state) == 0 && state.GetTime() >= 0.0) {
            }
        });
        m_compute = std::thread([this] { m_doc.GetSimulation().Run(m_doc.GetStateBuffer()); });
        // Callers pause, stop or delete straight after construction, and those calls are meant to
        // meet a run in progress and not one about to start.
        while (!m_doc.IsRunning()) {
            std::this_thread::yield();
        }
    }
    ~DocumentRun() { Join(); }
    // Both threads hold this object's address, so a copy would leave them working through the
    // original.
    DocumentRun(const DocumentRun&) = delete;
    DocumentRun& operator=(const DocumentRun&) = delete;

    // Waits for the threads and requests neither a pause nor a stop. The joinable checks let the
    // destructor call it again after an explicit call. Compute comes first because the display
    // thread ends on the last state of the run.
    void Join() {
        if (m_compute.joinable()) {
            m_compute.join();
        }
        if (m_display.joinable()) {
            m_display.join();
        }
    }

private:
    CRuvo01Doc& m_doc;
    std::thread m_display;
    std::thread m_compute;
};

struct BodyState {
    int id;
    std::string name;
    CVector3 position;
    CVector3 velocity;
    bool operator==(const BodyState&) const = default;
};

std::vector<BodyState> States(const CRuvo01Doc& doc) {
    std::vector<BodyState> out;
    CCelestialBody body;
    // Goes on until an index is refused, so the count is not read separately. The order is that of
    // the list, on which ExpectSameStates relies.
    for (int i = 0; doc.GetBodyCopy(i, body) == 0; ++i) {
        out.push_back({body.GetId(), body.GetNameText(), body.GetPosition(), body.GetVelocity()});
    }
    return out;
}

void ExpectDistinctIds(const CRuvo01Doc& doc) {
    std::vector<int> ids;
    for (const BodyState& body : States(doc)) {
        ids.push_back(body.id);
    }
    // Sorting brings equal ids next to each other, where adjacent_find sees them: 0, 2, 1, 2
    // becomes 0, 1, 2, 2.
    std::sort(ids.begin(), ids.end());
    EXPECT_TRUE(std::adjacent_find(ids.begin(), ids.end()) == ids.end())
        << "an id is held twice: " << ::testing::PrintToString(ids);
}

void ExpectSameStates(const std::vector<BodyState>& actual, const std::vector<BodyState>& expected) {
    // Stops this helper when the sizes differ, since the loop would otherwise index past the
    // shorter list. Bodies are matched by their place in the list and ids are not compared;
    // ExpectDistinctIds looks after those.
    ASSERT_EQ(expected.size(), actual.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(expected[i].name, actual[i].name);
        EXPECT_EQ(expected[i].position, actual[i].position) << expected[i].name;
        EXPECT_EQ(expected[i].velocity, actual[i].velocity) << expected[i].name;
    }
}

// A body deleted during a run or a pause leaves the working list only; the stop that brings it
// back must not find a newcomer with its id, or the next step writes one's results into the other.
TEST(CRuvo01DocThreads, ABodyInsertedAfterADeletionDuringARunOrAPauseGetsAnIdOfItsOwn) {
    const std::vector<CCelestialBody> bodies = {
        MakeBody("Sol", 1.989e30, 6.95e8, {0, 0, 0}, {0, 0, 0}, 65535),
        MakeBody("Tierra", 5.97e24, 6.4e6, {1.496e11, 0, 0}, {0, 0, 29790}, 16711680),
        MakeBody("Marte", 6.42e23, 3.4e6, {-2.2794e11, 0, 0}, {0, 0, -24130}, 255),
        MakeBody("Nuevo", 1e20, 1e5, {0, 0, 4.0e11}, {1000, 0, 0}, 65280)};
    // The same four bodies, each with an id of its own, two steps on: what every case must give.
    std::vector<BodyState> expected;
    {
        CRuvo01Doc reference;
        // Copied by value, because InsertBody writes the new id into its argument and the
        // originals are const and used again by each case.
        for (CCelestialBody body : bodies) {
            EXPECT_GE(reference.InsertBody(body), 0);
        }
        reference.GetSimulation().StepOnce();
        reference.GetSimulation().StepOnce();
        expected = States(reference);
    }

    enum class When { Running, Paused, StoppedAfterAPause };
    struct Case {
        const char* name;
        When when;
    };
    const Case cases[] = {{"running", When::Running},
                          {"paused", When::Paused},
                          {"stopped after a pause", When::StoppedAfterAPause}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSink sink;
        TempDir dir;
        auto doc = std::make_unique<CRuvo01Doc>();
        for (std::size_t i = 0; i < 3; ++i) {
            CCelestialBody body = bodies[i];
            ASSERT_EQ(static_cast<int>(i), doc->InsertBody(body));
        }

        auto run = std::make_unique<DocumentRun>(*doc);
        if (c.when != When::Running) {
            // A pause ends Run, so after the join the body is deleted with no thread of the run
            // left, and the working list keeps its paused state.
            doc->GetSimulation().RequestPause();
            run->Join();
        }
        // Tierra goes from the working list, which then holds ids 0 and 2, while the initial list
        // still has it under id 1.
        ASSERT_EQ(0, doc->DeleteBody(1));
        if (c.when == When::StoppedAfterAPause) {
            doc->RequestStop(); // stopping a pause restores nothing: the lists still differ
        }
        CCelestialBody newcomer = bodies[3];
        // Id 1 looks free in the working list but is held by the initial one, so the next id has
        // to be 3. Given 1, the newcomer would share it with Tierra as soon as the initial bodies
        // come back.
        EXPECT_EQ(3, doc->InsertBody(newcomer));
        run->Join();
        if (c.when != When::Running) {
            // The deleted body comes back with the initial bodies at the stop of a run.
            run = std::make_unique<DocumentRun>(*doc);
            doc->RequestStop();
            run->Join();
        }

        ASSERT_EQ(4, doc->GetBodyCount());
        ExpectDistinctIds(*doc);
        doc->GetSimulation().StepOnce();
        doc->GetSimulation().StepOnce();
        ExpectDistinctIds(*doc);
        // The reference made its two steps from the positions of insertion. To match it, the
        // bodies here must have started from there too, with nothing left over from the steps of
        // the run.
        ExpectSameStates(States(*doc), expected);

        const std::string path = dir.File("ids.rvm");
        ASSERT_EQ(0, doc->SaveScenario(path));
        CRuvo01Doc loaded;
        // The round trip through a file shows that the ids stay distinct and the states survive in
        // a document that never saw the deletion.
        ASSERT_EQ(0, loaded.LoadScenario(path));
        ExpectDistinctIds(loaded);
        ExpectSameStates(States(loaded), expected);
        EXPECT_TRUE(sink.Messages().empty());
    }
}

} // namespace

// ---- Merging on contact.

namespace {

class CRuvo01DocMergeTest : public CRuvo01DocTest {
protected:
    // A light body touching a heavy one, the light one listed first and active.
    void InsertTouchingPair() {
        CCelestialBody light = MakeBody("Pequeño", 1.0e10, 2.0e6, {1.0e6, 0, 0}, {}, 255);
        CCelestialBody heavy = MakeBody("Grande", 1.0e14, 6.0e6, {0, 0, 0}, {}, 65280);
        ASSERT_EQ(m_doc.InsertBody(light), 0);
        ASSERT_EQ(m_doc.InsertBody(heavy), 1);
        m_doc.SetActiveBodyById(0);
        m_doc.SetModified(false);
        m_observer.Clear();
    }
};

} // namespace

TEST_F(CRuvo01DocMergeTest, TheChoiceIsOffInANewScenarioAndMarksAChange) {
    EXPECT_FALSE(m_doc.GetMergeOnContact());
    m_doc.SetMergeOnContact(true);
    EXPECT_TRUE(m_doc.GetMergeOnContact());
    // The choice has to reach the engine, which is what does the merging, and not just be kept in
    // the document.
    EXPECT_TRUE(m_doc.GetSimulation().GetMergeOnContact());
    EXPECT_TRUE(m_doc.IsModified());
    m_doc.SetModified(false);
    m_doc.SetMergeOnContact(true); // no change, nothing to save
    EXPECT_FALSE(m_doc.IsModified());
    // The reset brings the choice back to the off state of a new scenario, so it does not carry
    // over to the next one.
    EXPECT_EQ(m_doc.ResetScenario(), 0);
    EXPECT_FALSE(m_doc.GetMergeOnContact());
}

// The absorbed body leaves as "&Borrar" takes a body away during a run: hint 2 with the body,
// then hint 5, and the active body is none when it was the one absorbed.
TEST_F(CRuvo01DocMergeTest, AMergeIsToldAsTheRemovalOfTheAbsorbedBody) {
    InsertTouchingPair();
    m_doc.SetMergeOnContact(true);
    m_observer.Clear();
    ASSERT_EQ(m_doc.GetSimulation().StepOnce(), 0);
    EXPECT_TRUE(m_observer.Hints().empty()); // the engine tells nobody: the document does
    // The body is already gone from the lists before any observer knows. Until SettleMerges is
    // called, a view may still hold something for a body that lookups no longer find.
    EXPECT_EQ(m_doc.GetBodyCount(), 1);

    // Hands over the merges gathered since the last call and tells the observers of each body that
    // is gone. The result lets the caller show a message for each merge.
    const std::vector<CSimulation::MergeEvent> merges = m_doc.SettleMerges();
    ASSERT_EQ(merges.size(), 1u);
    EXPECT_EQ(CSimulation::MergeMessage(merges.front()), "Fusión: Grande absorbe a Pequeño");
    ASSERT_EQ(m_observer.Hints().size(), 2u);
    EXPECT_EQ(m_observer.Hints()[0].hint, CDocumentObserver::kHintRemoving);
    EXPECT_EQ(m_observer.Hints()[0].id, 0);
    // The absorbed body has left the engine by now, so the id and name in the hint have to come
    // from what was kept of it.
    EXPECT_EQ(m_observer.Hints()[0].name, "Pequeño");
    EXPECT_EQ(m_observer.Hints()[1].hint, CDocumentObserver::kHintActiveBody);
    EXPECT_EQ(m_doc.GetActiveBodyId(), -1);
    EXPECT_EQ(m_doc.GetActiveBody(), nullptr);

    m_observer.Clear();
    EXPECT_TRUE(m_doc.SettleMerges().empty()); // told once
    EXPECT_TRUE(m_observer.Hints().empty());
}

// A stop puts the absorbed body back before the windows hear of the merge: they are not told
// it is gone. A new scenario drops merges nobody took.
TEST_F(CRuvo01DocMergeTest, ABodyThatIsBackOrAScenarioThatIsNewIsNotToldOfAnOldMerge) {
    InsertTouchingPair();
    m_doc.SetMergeOnContact(true);
    ASSERT_EQ(m_doc.GetSimulation().StepOnce(), 0);
    // As a stop does, the absorbed body comes back before anyone took the merge.
    CCelestialBody light = MakeBody("Pequeño", 1.0e10, 2.0e6, {1.0e6, 0, 0}, {}, 255);
    // MakeBody gives no id from the document, so the id the absorbed body had is set by hand; the
    // check for a body that is back goes by it.
    light.SetId(0);
    ASSERT_EQ(m_doc.GetSimulation().RestoreBody(0, &light, 0, nullptr, 0), 0);
    m_observer.Clear();
    // The merge is still returned, since it did happen, but body 0 is present again. Telling the
    // views of its removal would make them drop a body that is in the list.
    EXPECT_EQ(m_doc.SettleMerges().size(), 1u);
    EXPECT_TRUE(m_observer.Hints().empty());

    // The restored body touches the heavy one again, so this step merges them a second time and
    // leaves a merge that nobody has taken when the reset comes.
    ASSERT_EQ(m_doc.GetSimulation().StepOnce(), 0);
    EXPECT_EQ(m_doc.ResetScenario(), 0);
    // Clears the hints sent by the step and the reset, so that the empty list below speaks for
    // SettleMerges alone.
    m_observer.Clear();
    EXPECT_TRUE(m_doc.SettleMerges().empty());
    EXPECT_TRUE(m_observer.Hints().empty());
}
