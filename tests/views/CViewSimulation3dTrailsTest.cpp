// The 3D view's trails and names: the rings of past places, what clears them, a real run drawn
// with "Rastro", and the names written beside the bodies with "Nombres".
#include "View3dTestSupport.h"

#include "core/CStateBuffer.h"
#include "views/CTrailRings3d.h"

#include <QTest>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// What the rings hand out, strip after strip.
struct Handed {
    std::vector<float> xs; // every point's x
    int strips = 0;
    float newest = -1.0f; // x of the newest place, as each strip gives it
    double length = -1.0; // of the ring, as each strip gives it
};

Handed HandOut(const CTrailRings3d& rings) {
    Handed handed;
    rings.ForEachStrip([&](const CTrailRings3d::Strip& strip) {
        ++handed.strips;
        for (int i = 0; i < strip.count; ++i) {
            handed.xs.push_back(strip.points[3 * i]);
        }
        handed.newest = strip.newest[0];
        handed.length = strip.length;
    });
    return handed;
}

TEST(CTrailRings3d, StripsHoldTheLastPlacesOldestFirstAcrossTheWrap) {
    constexpr int kFull = CTrailRings3d::kPoints;
    struct Case {
        int added;
        int strips;
    };
    const Case cases[] = {{1, 0},         {2, 1},           {kFull - 1, 1}, {kFull, 1},        {kFull + 1, 1},
                          {kFull + 2, 2}, {kFull + 777, 2}, {2 * kFull, 1}, {3 * kFull + 5, 2}};
    for (const Case& c : cases) {
        CTrailRings3d rings;
        for (int i = 0; i < c.added; ++i) {
            rings.Add(7, CVector3(double(i), 0.0, 0.0), 0x00FFFF, 1.0);
        }
        const int kept = std::min(c.added, kFull);
        EXPECT_EQ(rings.GetCount(7), kept) << c.added;
        const Handed handed = HandOut(rings);
        const std::vector<float>& xs = handed.xs;
        EXPECT_EQ(handed.strips, c.strips) << c.added;
        if (kept < 2) {
            EXPECT_TRUE(xs.empty()) << c.added;
            continue;
        }
        EXPECT_EQ(handed.newest, float(c.added - 1)) << c.added;
        // Places one unit apart: the ring is as long as its places less one.
        EXPECT_NEAR(handed.length, double(kept - 1), 1e-6) << c.added;
        // Two strips meet: the older one ends on the place the newer one starts with.
        std::vector<float> places;
        for (float x : xs) {
            if (places.empty() || places.back() != x) {
                places.push_back(x);
            }
        }
        ASSERT_EQ(int(places.size()), kept) << c.added;
        for (int i = 0; i < kept; ++i) {
            ASSERT_EQ(places[size_t(i)], float(c.added - kept + i)) << c.added << " at " << i;
        }
    }
}

TEST(CTrailRings3d, ANewScaleOrARemovalForgetsPlaces) {
    CTrailRings3d rings;
    rings.Add(1, CVector3(1, 0, 0), 0, 1.0);
    rings.Add(1, CVector3(2, 0, 0), 0, 1.0);
    rings.Add(2, CVector3(3, 0, 0), 0, 1.0);
    rings.Remove(2);
    EXPECT_EQ(rings.GetCount(1), 2);
    EXPECT_EQ(rings.GetCount(2), 0);
    rings.Add(2, CVector3(3, 0, 0), 0, 2.0);
    EXPECT_EQ(rings.GetCount(1), 0) << "placed at another scale";
    EXPECT_EQ(rings.GetCount(2), 1);
}

bool IsYellow(QRgb pixel) {
    return qRed(pixel) > 200 && qGreen(pixel) > 200 && qBlue(pixel) < 60;
}

// Whether some pixel within distance 1 of point is yellow.
bool NearYellow(const QImage& picture, const QPoint& point) {
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const QPoint p = point + QPoint(dx, dy);
            if (picture.rect().contains(p) && IsYellow(picture.pixel(p))) {
                return true;
            }
        }
    }
    return false;
}

constexpr int kCoreYellow = 0x00FFFF;

class View3dTrailTest : public View3dTest {
protected:
    // A light body that crosses the picture along x at y = 2, with "Rastro".
    int InsertTraveller() {
        CCelestialBody body = MakeBody3d(CVector3(-4, 2, 0), kCoreYellow, 1.0, false, CVector3(1, 0, 0));
        body.SetMass(1.0);
        body.SetTrail(1);
        return Insert(body);
    }
    // The working list moved along x to x, as one drawn state.
    int DrawStateAt(int id, double x) {
        CBodyList state;
        state.CopyFrom(m_doc->GetSimulation().GetWorkingList());
        state.SetTime(x);
        state.FindById(id)->SetPosition(CVector3(x, 2, 0));
        return m_view->DrawState(&state);
    }
};

// A real run on the compute and display threads: the picture after it shows the line the body
// drew along its way, in its colour, behind it.
TEST_F(View3dTrailTest, ARunDrawsTheTrailAlongThePastPlaces) {
    const int id = InsertTraveller();
    CTimeMeasure step;
    step.SetUnit(CTimeMeasure::kSeconds);
    step.SetValue(0.1);
    ASSERT_EQ(m_doc->GetSimulation().SetTimeStep(step), 0);
    CSimulation& engine = m_doc->GetSimulation();
    CStateBuffer& buffer = m_doc->GetStateBuffer();
    buffer.ClearAbort();
    engine.SetStepBudget(70); // seven metres: from x = -4 to x = 3
    std::thread display([&] { m_view->DisplayLoop(buffer); });
    engine.PrepareRun();
    std::thread compute([&] { engine.Run(buffer); });
    compute.join();
    display.join();
    QApplication::processEvents();

    EXPECT_GE(m_view->GetTrails().GetCount(id), 2);
    const QImage picture = m_view->GetPublishedPicture();
    const CPictureGeometry3d geometry = m_view->GetPictureGeometry(true);
    ASSERT_TRUE(geometry.m_valid);
    for (double x : {-3.5, -2.0, -0.5, 1.0, 2.5}) {
        EXPECT_TRUE(NearYellow(picture, PixelOf(geometry, CVector3(x, 2, 0)))) << "at x = " << x;
    }
    // Nothing where the body never was.
    EXPECT_FALSE(NearYellow(picture, PixelOf(geometry, CVector3(-5.5, 2, 0))));
    EXPECT_FALSE(NearYellow(picture, PixelOf(geometry, CVector3(0, 4, 0))));
}

// The trails are cleared where the 2D view clears its canvas: a new distance scale, a frame
// change, a new scenario or a stop (all hint 8); a velocity scale or a pause keeps them.
TEST_F(View3dTrailTest, HintsClearTheTrailsAsThe2dCanvasIsCleared) {
    struct Case {
        int hint;
        bool kept;
    };
    const Case cases[] = {
        {CDocumentObserver::kHintDistanceScale, false}, {CDocumentObserver::kHintFrame, false},
        {CDocumentObserver::kHintVelocityScale, true},  {CDocumentObserver::kHintPaused, true},
        {CDocumentObserver::kHintActiveBody, true},
    };
    const int id = InsertTraveller();
    for (const Case& c : cases) {
        m_view->GetTrails().Clear();
        for (double x : {-4.0, -3.0, -2.0, -1.0}) {
            ASSERT_EQ(DrawStateAt(id, x), 0);
        }
        ASSERT_EQ(m_view->GetTrails().GetCount(id), 4);
        ASSERT_TRUE(NearYellow(m_view->GetPublishedPicture(), PixelOf(CVector3(-2.5, 2, 0))));
        m_view->OnUpdate(c.hint, nullptr);
        EXPECT_EQ(m_view->GetTrails().GetCount(id) == 4, c.kept) << "hint " << c.hint;
        // The picture the user-interface thread draws now agrees.
        m_view->RedrawNow();
        EXPECT_EQ(NearYellow(Picture(), PixelOf(CVector3(-2.5, 2, 0))), c.kept) << "hint " << c.hint;
    }
}

TEST_F(View3dTrailTest, ARemovedBodyTakesItsTrailAlong) {
    const int id = InsertTraveller();
    ASSERT_EQ(DrawStateAt(id, -3.0), 0);
    ASSERT_EQ(DrawStateAt(id, -1.0), 0);
    ASSERT_EQ(m_view->GetTrails().GetCount(id), 2);
    ASSERT_EQ(m_doc->DeleteBody(id), 0);
    EXPECT_EQ(m_view->GetTrails().GetCount(id), 0);
}

// ---- Names.

bool IsReddish(QRgb pixel) {
    return qRed(pixel) > 100 && qGreen(pixel) < 60 && qBlue(pixel) < 60;
}

// Reddish pixels in the box of width x height whose left side's middle is at from.
int ReddishRight(const QImage& picture, const QPoint& from, int width, int height) {
    int found = 0;
    for (int y = from.y() - height / 2; y <= from.y() + height / 2; ++y) {
        for (int x = from.x(); x < from.x() + width; ++x) {
            if (picture.rect().contains(x, y) && IsReddish(picture.pixel(x, y))) {
                ++found;
            }
        }
    }
    return found;
}

// In the picture the user-interface thread draws and in a drawn state alike.
TEST_F(View3dTest, NamesAreWrittenBesideTheBodiesInTheirColour) {
    CCelestialBody body = MakeBody3d(CVector3(-3, 3, 0), kCoreRed, 1.0, true);
    body.SetName("Luna");
    Insert(body);
    for (bool names : {false, true}) {
        m_doc->SetNamesOption(names ? 1 : 0);
        m_view->RedrawNow();
        const QImage shown = Picture();
        CBodyList state;
        state.CopyFrom(m_doc->GetSimulation().GetWorkingList());
        state.SetTime(60.0);
        ASSERT_EQ(m_view->DrawState(&state), 0);
        const QImage drawn = m_view->GetPublishedPicture();
        for (const QImage& picture : {shown, drawn}) {
            const QPoint centre = PixelOf(CVector3(-3, 3, 0));
            ASSERT_TRUE(IsReddish(picture.pixel(centre)));
            const int half = RowWidth(picture, centre) / 2;
            const QPoint edge = centre + QPoint(half + 1, 0);
            if (names) {
                EXPECT_GT(ReddishRight(picture, edge, 60, 16), 10) << "the name to the right";
            } else {
                EXPECT_EQ(ReddishRight(picture, edge, 60, 16), 0);
            }
            EXPECT_EQ(ReddishRight(picture, centre - QPoint(half + 61, 0), 60, 16), 0)
                << "nothing to the left";
        }
    }
}

} // namespace
