// The data page of the active body: what it shows before and without a body, the numbers of a
// body in the scales' units and the chosen frame, and which hints refresh it.
#include "graphs/CPageDataObject.h"

#include "core/CCelestialBody.h"
#include "document/CRuvo01Doc.h"
#include "support/RecordingSink.h"
#include "support_ui/WholeText.h"

#include <QLocale>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Page = CPageDataObject;

const std::vector<int> kNumberFields = {Page::kX,  Page::kY,  Page::kZ,  Page::kPositionLength,
                                        Page::kVx, Page::kVy, Page::kVz, Page::kVelocityLength};

class CPageDataObjectTest : public ::testing::Test {
protected:
    void SetUp() override { MakePage(); }

    void MakePage() {
        m_page = std::make_unique<CPageDataObject>(&m_doc);
        m_page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_page.get()));
    }

    int Insert(const char* name, const CVector3& position, const CVector3& velocity) {
        CCelestialBody body;
        body.SetName(name);
        body.SetMass(5.97e24);
        body.SetPosition(position);
        body.SetVelocity(velocity);
        return m_doc.InsertBody(body);
    }

    // Changes a stored body behind the page's back: no hint is sent.
    void MoveSilently(int id, const CVector3& position) {
        CCelestialBody body;
        ASSERT_EQ(m_doc.GetBodyCopyById(id, body), 0);
        body.SetPosition(position);
        m_doc.GetSimulation().UpdateBody(body);
    }

    void SetDistanceUnit(int unit) {
        CDistanceMeasure scale = m_doc.GetDistanceScale();
        scale.SetUnit(unit);
        EXPECT_EQ(0, m_doc.SetDistanceScale(scale));
    }
    void SetVelocityUnit(int unit) {
        CVelocityMeasure scale = m_doc.GetVelocityScale();
        scale.SetUnit(unit);
        EXPECT_EQ(0, m_doc.SetVelocityScale(scale));
    }

    std::string Text(int id) const { return m_page->GetFieldText(id).toStdString(); }
    std::map<int, std::string> AllTexts() const {
        std::map<int, std::string> texts;
        for (int id = Page::kName; id <= Page::kVelocityUnit; ++id) {
            texts[id] = Text(id);
        }
        return texts;
    }

    RecordingSink m_sink;
    CRuvo01Doc m_doc;
    std::unique_ptr<CPageDataObject> m_page; // destroyed before the document
};

TEST_F(CPageDataObjectTest, NewPageWithoutActiveBodyShowsOnlyTheUnitNames) {
    EXPECT_EQ(Text(Page::kName), "");
    for (int id : kNumberFields) {
        EXPECT_EQ(Text(id), "") << "field " << id;
    }
    EXPECT_EQ(Text(Page::kDistanceUnit), "UA");
    EXPECT_EQ(Text(Page::kVelocityUnit), "Mil.Km./h");
}

TEST_F(CPageDataObjectTest, HintsWithoutAnActiveBodyShowNingunoAndZeros) {
    for (int hint : {5, 8, 9}) {
        SCOPED_TRACE("hint " + std::to_string(hint));
        MakePage();
        m_doc.UpdateAllViews(hint);
        EXPECT_EQ(Text(Page::kName), "Ninguno");
        for (int id : kNumberFields) {
            EXPECT_EQ(Text(id), "0.0") << "field " << id;
        }
        EXPECT_EQ(Text(Page::kDistanceUnit), "UA");
        EXPECT_EQ(Text(Page::kVelocityUnit), "Mil.Km./h");
    }
}

TEST_F(CPageDataObjectTest, PageMadeWhileABodyIsActiveShowsItAtOnce) {
    const int id = Insert("Tierra", {1.496e11, 0.0, 0.0}, {0.0, 0.0, 29790.0});
    m_doc.SetActiveBodyById(id);
    MakePage();
    EXPECT_EQ(Text(Page::kName), "Tierra");
    // 1 UA shown in the unit of a 0.005 UA scale: only the scale's unit counts, not its value.
    EXPECT_EQ(Text(Page::kX), "1.00");
    EXPECT_EQ(Text(Page::kVz), "10.72"); // 29790 m/s in Mil.Km./h
}

// The document announces a deletion (hints 2 and 5) while the body is still stored; the page
// must not go on showing it.
TEST_F(CPageDataObjectTest, DeletingTheActiveBodyShowsNinguno) {
    const int moon = Insert("Luna", {3.84e8, 0.0, 0.0}, {0.0, 0.0, 1022.0});
    const int earth = Insert("Tierra", {1.496e11, 0.0, 0.0}, {0.0, 0.0, 29790.0});
    m_doc.SetActiveBodyById(earth);
    EXPECT_EQ(0, m_doc.DeleteBody(moon));
    EXPECT_EQ(Text(Page::kName), "Tierra") << "deleting another body keeps the active one shown";
    EXPECT_EQ(Text(Page::kX), "1.00");

    EXPECT_EQ(0, m_doc.DeleteBody(earth));
    EXPECT_EQ(Text(Page::kName), "Ninguno");
    for (int field : kNumberFields) {
        EXPECT_EQ(Text(field), "0.0") << "field " << field;
    }
    m_doc.UpdateAllViews(8);
    EXPECT_EQ(Text(Page::kName), "Ninguno");
}

TEST_F(CPageDataObjectTest, FrameOnTheActiveBodyItselfShowsZeros) {
    const int id = Insert("Tierra", {1.496e11, -2.0e9, 3.0e10}, {1.0e3, 0.0, 29790.0});
    Insert("Sol", {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0});
    m_doc.SetActiveBodyById(id);
    ASSERT_NE(Text(Page::kX), "0.00");

    m_doc.SetReferenceFrame(2, id);
    for (int field : kNumberFields) {
        EXPECT_EQ(Text(field), "0.00") << "field " << field;
    }
    EXPECT_EQ(Text(Page::kName), "Tierra");

    // Back to the absolute origin: the body's own numbers again.
    m_doc.SetReferenceFrame(0, -1);
    EXPECT_EQ(Text(Page::kX), "1.00");
}

TEST_F(CPageDataObjectTest, HintsThatMustChangeNothing) {
    const int active = Insert("Tierra", {1.496e11, 0.0, 0.0}, {0.0, 0.0, 29790.0});
    const int other = Insert("Marte", {-2.2794e11, 0.0, 0.0}, {0.0, 0.0, -24130.0});
    m_doc.SetActiveBodyById(active);
    const auto shown = AllTexts();
    ASSERT_EQ(shown.at(Page::kX), "1.00");

    // The stored active body moves to 2 UA without the page hearing of it.
    MoveSilently(active, {2.992e11, 0.0, 0.0});
    CCelestialBody activeBody;
    CCelestialBody otherBody;
    ASSERT_EQ(m_doc.GetBodyCopyById(active, activeBody), 0);
    ASSERT_EQ(m_doc.GetBodyCopyById(other, otherBody), 0);

    struct Case {
        const char* label;
        int hint;
        const CCelestialBody* body;
    };
    const std::vector<Case> cases = {
        {"0 inserted, with the active body", 0, &activeBody},
        {"2 about to be removed, with the active body", 2, &activeBody},
        {"1 modified, another body", 1, &otherBody},
        {"6 velocity dragged, another body", 6, &otherBody},
        {"7 position dragged, another body", 7, &otherBody},
        {"1 modified, no body", 1, nullptr},
        {"an unknown hint", 42, &activeBody},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        m_doc.UpdateAllViews(c.hint, c.body);
        EXPECT_EQ(AllTexts(), shown);
    }

    // The same hints about the active body do show it as the document now holds it.
    for (int hint : {1, 6, 7}) {
        SCOPED_TRACE("hint " + std::to_string(hint) + " about the active body");
        MoveSilently(active, {1.496e11 * hint, 0.0, 0.0});
        m_doc.UpdateAllViews(hint, &activeBody);
        EXPECT_EQ(Text(Page::kX), QLocale::c().toString(1.0 * hint, 'f', 2).toStdString());
    }
}

// Seen from a frame that moves with another body (the centre of mass, or that body itself), a
// change of that body moves the active body's numbers: the page shows them on the frame the
// change made, as a page made afresh does.
TEST_F(CPageDataObjectTest, AChangeThatMovesTheFrameShowsTheActiveBodyOnTheNewFrame) {
    struct Case {
        const char* label;
        int mode;
        int hint;
    };
    for (const Case& c :
         {Case{"centre of mass, velocity dragged", 1, 6}, Case{"centre of mass, body dragged", 1, 7},
          Case{"centre of mass, modified", 1, 1}, Case{"centre of mass, inserted", 1, 0},
          Case{"frame of the other, velocity dragged", 2, 6}, Case{"frame of the other, body dragged", 2, 7},
          Case{"frame of the other, modified", 2, 1}}) {
        SCOPED_TRACE(c.label);
        for (int i = m_doc.GetBodyCount() - 1; i >= 0; --i) {
            CCelestialBody body;
            ASSERT_EQ(m_doc.GetBodyCopy(i, body), 0);
            EXPECT_EQ(0, m_doc.DeleteBody(body.GetId()));
        }
        const int active = Insert("Tierra", {1.496e11, 0.0, 0.0}, {0.0, 0.0, 29790.0});
        const int other = Insert("Marte", {-2.2794e11, 0.0, 0.0}, {0.0, 0.0, -24130.0});
        m_doc.SetActiveBodyById(active);
        m_doc.SetReferenceFrame(c.mode, other);
        const auto before = AllTexts();

        CCelestialBody changed;
        ASSERT_EQ(m_doc.GetBodyCopyById(other, changed), 0);
        changed.SetPosition({4.5e11, 0.0, -3.0e11});
        changed.SetVelocity({60000.0, 0.0, 40000.0});
        switch (c.hint) {
        case 0:
            Insert("Venus", {4.5e11, 0.0, -3.0e11}, {60000.0, 0.0, 40000.0});
            break;
        case 1:
            m_doc.ModifyBody(changed);
            break;
        default:
            // As a dragging view does: straight into the working list, the frame recomputed, the hint.
            m_doc.GetSimulation().GetWorkingList().Update(changed);
            m_doc.GetSimulation().RecomputeFrame(nullptr);
            m_doc.UpdateAllViews(c.hint, &changed);
            break;
        }
        const CPageDataObject fresh(&m_doc);
        for (int id = Page::kName; id <= Page::kVelocityUnit; ++id) {
            EXPECT_EQ(Text(id), fresh.GetFieldText(id).toStdString()) << "field " << id;
        }
        EXPECT_NE(AllTexts(), before) << "the frame moved";
    }
}

TEST_F(CPageDataObjectTest, RefreshReadsTheActiveBodyAsItStandsNow) {
    m_page->Refresh();
    EXPECT_EQ(Text(Page::kName), "Ninguno");

    const int id = Insert("Tierra", {1.496e11, 0.0, 0.0}, {0.0, 0.0, 29790.0});
    m_doc.SetActiveBodyById(id);
    MoveSilently(id, {-4.488e11, 0.0, 0.0});
    ASSERT_EQ(Text(Page::kX), "1.00");
    m_page->Refresh();
    EXPECT_EQ(Text(Page::kX), "-3.00");
    EXPECT_EQ(Text(Page::kPositionLength), "3.00");
}

// The longest numbers each field can be given show whole, and so does a longer one, for which
// its field widens and moves the rest of its row along; the page asks for room for all of it.
TEST_F(CPageDataObjectTest, EveryTextShowsWhole) {
    struct Case {
        const char* label;
        int distanceUnit;
        int velocityUnit;
        CVector3 position; // m
        CVector3 velocity; // m/s
        const char* name;
        const char* x;
    };
    const std::string longName(49, 'W');
    const std::vector<Case> cases = {
        {"1 UA in km", 1, 1, {1.496e11, 0.0, 0.0}, {0.0, 0.0, 29790.0}, "Tierra", "149600000.00"},
        {"far below the plane, in km",
         1,
         1,
         {1.496e11, 0.0, -1.15692928e11},
         {-29790.0, 0.0, 29790.0},
         "Tierra",
         "149600000.00"},
        {"the outer planets in metres",
         0,
         15,
         {-9.87654321e12, -8.7654321e12, -7.654321e12},
         {-1.23456789e11, -2.3456789e11, -3.456789e11},
         "Pluton",
         "-9876543210000.00"},
        {"a long name", 4, 7, {-1.496e11, 0.0, 0.0}, {0.0, 0.0, -29790.0}, longName.c_str(), "-1.00"},
        {"beyond the room kept for numbers",
         0,
         0,
         {-1.0e20, -2.0e19, 3.0e18},
         {-4.0e15, 5.0e14, -6.0e13},
         "Lejano",
         "-100000000000000000000.00"},
    };
    const QSize natural = m_page->sizeHint();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SetDistanceUnit(c.distanceUnit);
        SetVelocityUnit(c.velocityUnit);
        const int id = Insert(c.name, c.position, c.velocity);
        m_doc.SetActiveBodyById(id);
        ASSERT_EQ(Text(Page::kX), c.x);
        EXPECT_EQ(Text(Page::kName), c.name);
        // As the frame shows it: at the size it asks for.
        m_page->resize(m_page->sizeHint());
        const std::vector<std::string> faults = wholetext::Faults(m_page.get());
        EXPECT_TRUE(faults.empty()) << faults.front();
        EXPECT_EQ(m_page->sizeHint().height(), natural.height());
        // During a run the page refreshes from the working bodies.
        MoveSilently(id, c.position * 0.999);
        m_page->Refresh();
        m_page->resize(m_page->sizeHint());
        EXPECT_TRUE(wholetext::Faults(m_page.get()).empty());
        EXPECT_EQ(0, m_doc.DeleteBody(id));
    }
    EXPECT_GT(m_page->sizeHint().width(), natural.width()) << "the last case needed more room";
}

// Under a comma locale too, the page writes its numbers with a point.
class CPageDataObjectLocale : public CPageDataObjectTest {
protected:
    void SetUp() override {
        m_previous = QLocale();
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
        CPageDataObjectTest::SetUp();
    }
    void TearDown() override { QLocale::setDefault(m_previous); }
    QLocale m_previous;
};

TEST_F(CPageDataObjectLocale, BodyAtOneAstronomicalUnitInKilometres) {
    const int id = Insert("Tierra", {1.496e11, 0.0, -2500.0}, {0.0, 0.0, 29790.0});
    SetDistanceUnit(1); // km
    SetVelocityUnit(1); // Km/s
    m_doc.SetActiveBodyById(id);

    EXPECT_EQ(Text(Page::kName), "Tierra");
    EXPECT_EQ(Text(Page::kX), "149600000.00");
    EXPECT_EQ(Text(Page::kY), "0.00");
    EXPECT_EQ(Text(Page::kZ), "-2.50");
    EXPECT_EQ(Text(Page::kPositionLength), "149600000.00");
    EXPECT_EQ(Text(Page::kDistanceUnit), "km");
    EXPECT_EQ(Text(Page::kVx), "0.00");
    EXPECT_EQ(Text(Page::kVy), "0.00");
    EXPECT_EQ(Text(Page::kVz), "29.79");
    EXPECT_EQ(Text(Page::kVelocityLength), "29.79");
    EXPECT_EQ(Text(Page::kVelocityUnit), "Km/s");

    // A scale change (hint 3 or 4) rewrites the unit name and the numbers of that kind only.
    SetDistanceUnit(4); // UA
    EXPECT_EQ(Text(Page::kX), "1.00");
    EXPECT_EQ(Text(Page::kZ), "-0.00");
    EXPECT_EQ(Text(Page::kDistanceUnit), "UA");
    EXPECT_EQ(Text(Page::kVz), "29.79");
    SetVelocityUnit(6); // Km./h
    EXPECT_EQ(Text(Page::kVz), "107244.00");
    EXPECT_EQ(Text(Page::kVelocityUnit), "Km./h");
    EXPECT_EQ(Text(Page::kX), "1.00");
}

} // namespace
