// "Nombres": which names a picture writes, and the 2D view writing them beside its bodies.
#include "views/CNameLabels.h"

#include "document/CRuvo01Doc.h"
#include "support/CountingHost.h"
#include "views/CViewSimulation2d.h"

#include "View2dTestSupport.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

bool IsBlack(QRgb pixel) {
    return (pixel & 0xFFFFFF) == 0;
}

// Pixels that are not black in the rectangle.
int Lit(const QImage& picture, const QRect& rect) {
    int found = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            if (picture.rect().contains(x, y) && !IsBlack(picture.pixel(x, y))) {
                ++found;
            }
        }
    }
    return found;
}

// More bodies than names: only the ones drawn largest are named, whatever their order.
TEST(CNameLabels, OnlyTheLargestBodiesAreNamed) {
    constexpr int kBodies = CNameLabels::kMostNames + 50;
    constexpr int kRow = 20;
    QImage picture(300, kBodies * kRow, QImage::Format_RGB32);
    picture.fill(Qt::black);
    const std::vector<std::string> names(kBodies, "Xx");
    CNameLabels labels;
    // Sizes shuffled against the rows: row i holds the body of size (i * 37) % kBodies.
    for (int i = 0; i < kBodies; ++i) {
        labels.Add(QPointF(10, i * kRow + kRow / 2), double((i * 37) % kBodies), names[size_t(i)], 0xFFFFFF);
    }
    labels.Draw(picture, QApplication::font());
    for (int i = 0; i < kBodies; ++i) {
        const bool named = (i * 37) % kBodies >= kBodies - CNameLabels::kMostNames;
        EXPECT_EQ(Lit(picture, QRect(0, i * kRow + 2, 300, kRow - 4)) > 0, named) << "row " << i;
    }
}

TEST(CNameLabels, ANameStartsPastTheBodysEdgeInItsColour) {
    QImage picture(200, 60, QImage::Format_RGB32);
    picture.fill(Qt::black);
    const std::string name = "Tierra";
    CNameLabels labels;
    labels.Add(QPointF(50, 30), 12.0, name, 0xFF0000);         // blue, 0x00BBGGRR
    labels.Add(QPointF(50, 30), 0.0, std::string(), 0xFFFFFF); // no name, nothing written
    labels.Draw(picture, QApplication::font());
    EXPECT_EQ(Lit(picture, QRect(0, 0, 50 + 12, 60)), 0) << "nothing over or left of the body";
    int blue = 0;
    for (int y = 20; y < 40; ++y) {
        for (int x = 62; x < 200; ++x) {
            const QRgb p = picture.pixel(x, y);
            if (!IsBlack(p)) {
                EXPECT_EQ(qRed(p), 0);
                EXPECT_EQ(qGreen(p), 0);
                blue += qBlue(p) > 100;
            }
        }
    }
    EXPECT_GT(blue, 10);
}

class View2dNamesTest : public View2dFixture {
protected:
    // Body name in colour at plane point (x, y) of the new document's scale.
    int Insert(const char* name, int colour, double x, double y) {
        const double metresPerPixel = m_doc->GetDistanceScaleSI();
        CCelestialBody body;
        body.SetName(name);
        body.SetMass(1.0e20);
        body.SetRadius(1.0);
        body.SetColour(colour);
        body.SetPosition(CVector3(x * metresPerPixel, 0.0, y * metresPerPixel));
        return m_doc->InsertBody(body);
    }
};

// Reddish and bluish pixels in the rectangle.
std::pair<int, int> RedBlue(const QImage& picture, const QRect& rect) {
    int red = 0;
    int blue = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QRgb p = picture.pixel(x, y);
            red += qRed(p) > 100 && qGreen(p) < 60 && qBlue(p) < 60;
            blue += qBlue(p) > 100 && qGreen(p) < 60 && qRed(p) < 60;
        }
    }
    return {red, blue};
}

// In the user-interface thread's picture and in a drawn state alike, each name in its body's
// colour to the right of its circle (radius 3 about the screen point).
TEST_F(View2dNamesTest, NamesAreWrittenBesideTheBodiesInTheirColour) {
    Insert("Marte", 0x0000FF, -50, 40);  // red, at screen (200, 260)
    Insert("Neptuno", 0xFF0000, 0, 100); // blue, at screen (250, 200)
    const QRect besideMars(204, 252, 60, 16);
    const QRect besideNeptune(254, 192, 60, 16);
    for (int names : {0, 1}) {
        m_doc->SetNamesOption(names);
        m_view->RedrawNow();
        const QImage shown = m_view->GetPicture();
        CBodyList state;
        state.CopyFrom(m_doc->GetSimulation().GetWorkingList());
        state.SetTime(60.0);
        ASSERT_EQ(m_view->DrawState(&state), 0);
        const QImage drawn = m_view->GetPublishedPicture();
        for (const QImage& picture : {shown, drawn}) {
            ASSERT_EQ(picture.pixel(200, 260), qRgb(255, 0, 0));
            const auto [marsRed, marsBlue] = RedBlue(picture, besideMars);
            const auto [neptuneRed, neptuneBlue] = RedBlue(picture, besideNeptune);
            EXPECT_EQ(marsRed > 10, names == 1);
            EXPECT_EQ(neptuneBlue > 10, names == 1);
            EXPECT_EQ(marsBlue, 0);
            EXPECT_EQ(neptuneRed, 0);
            // Nothing left of the bodies.
            EXPECT_EQ(RedBlue(picture, QRect(130, 252, 66, 16)), std::make_pair(0, 0));
        }
    }
}

} // namespace
