// The 2D view on a screen of any density: it works in the widget's logical pixels and draws its
// picture at the device pixel ratio. CTest runs this suite twice, once as the screen comes and
// once with QT_SCALE_FACTOR=2 (as on a 2x laptop display); every expectation is in logical
// pixels and must hold in both.
#include "views/CViewSimulation2d.h"

#include "core/CBodyList.h"
#include "document/CRuvo01Doc.h"
#include "support/RecordingSink.h"

#include <QFont>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>

namespace {

constexpr double kAU = 1.496e11;
// The new document's distance scale: 0.005 UA per pixel.
constexpr double kMetresPerPixel = 0.005 * kAU;

const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kAxisGrey = qRgb(150, 150, 150);
const QRgb kLegendGrey = qRgb(200, 200, 200);
const QRgb kRed = qRgb(255, 0, 0);

// The ratio this process's screen should have: what QT_SCALE_FACTOR asks for, 1 without it.
double ExpectedRatio() {
    bool ok = false;
    const double factor = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    return ok ? factor : 1.0;
}

class View2dAtScreenScale : public ::testing::Test {
protected:
    void SetUp() override {
        m_window = std::make_unique<QWidget>();
        m_window->resize(400, 400);
        m_view = std::make_unique<CViewSimulation2d>(&m_doc, m_window.get());
        m_view->setGeometry(0, 0, 400, 400);
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        ASSERT_EQ(m_view->size(), QSize(400, 400));
        m_ratio = ExpectedRatio();
        ASSERT_DOUBLE_EQ(m_view->devicePixelRatioF(), m_ratio) << "the screen must have the asked-for ratio";
    }
    void TearDown() override {
        m_view.reset();
        m_window.reset();
    }

    int Insert(double x, double y) {
        CCelestialBody body;
        body.SetName("Cuerpo");
        body.SetMass(1.0e24);
        body.SetRadius(1.0e3);
        body.SetPosition(CVector3(x * kMetresPerPixel, 0.0, y * kMetresPerPixel));
        body.SetColour(0x0000FF);
        return m_doc.InsertBody(body);
    }

    // The first device pixel of a logical one.
    int Device(int logical) const { return int(std::floor(logical * m_ratio)); }
    // The colour of every device pixel of logical pixel p, or nothing when they differ.
    std::optional<QRgb> Logical(const QImage& picture, int x, int y) const {
        const QRgb colour = picture.pixel(Device(x), Device(y));
        for (int dy = Device(y); dy < Device(y + 1); ++dy) {
            for (int dx = Device(x); dx < Device(x + 1); ++dx) {
                if (picture.pixel(dx, dy) != colour) {
                    return std::nullopt;
                }
            }
        }
        return colour;
    }

    RecordingSink m_sink;
    CRuvo01Doc m_doc;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<CViewSimulation2d> m_view;
    double m_ratio = 1.0;
};

TEST_F(View2dAtScreenScale, TheOriginAndTheAxesLieAtTheirLogicalPixels) {
    EXPECT_EQ(m_view->GetOriginPoint(), QPoint(250, 300));
    const QImage picture = m_view->GetPicture();
    ASSERT_EQ(picture.size(), QSize(Device(400), Device(400))) << "drawn at the screen's density";
    EXPECT_DOUBLE_EQ(picture.devicePixelRatio(), m_ratio);
    // As the picture has it and as the widget shows it on the screen.
    const QImage shown = m_view->grab().toImage();
    ASSERT_EQ(shown.size(), picture.size());
    for (const QImage* image : {&picture, &shown}) {
        // The axes cross at (250, 300), one logical pixel thick; the ticks every 10 pixels.
        EXPECT_EQ(Logical(*image, 5, 300), kAxisGrey);
        EXPECT_EQ(Logical(*image, 5, 299), kBlack);
        EXPECT_EQ(Logical(*image, 5, 301), kBlack);
        EXPECT_EQ(Logical(*image, 250, 77), kAxisGrey);
        EXPECT_EQ(Logical(*image, 249, 77), kBlack);
        EXPECT_EQ(Logical(*image, 251, 77), kBlack);
        EXPECT_EQ(Logical(*image, 130, 298), kAxisGrey);
        EXPECT_EQ(Logical(*image, 135, 298), kBlack);
        EXPECT_EQ(Logical(*image, 248, 40), kAxisGrey);
    }
}

TEST_F(View2dAtScreenScale, ABodyIsDrawnAndPickedAtItsLogicalPlace) {
    const int id = Insert(20, 20); // at (270, 280) on the screen
    CBody2d object;
    ASSERT_TRUE(m_view->GetObjectCopy(id, object));
    EXPECT_EQ(m_view->PlaneToScreen(object.m_position), QPoint(270, 280));
    const QImage picture = m_view->GetPicture();
    ASSERT_TRUE(m_view->GetObjectCopy(id, object));
    EXPECT_EQ(object.m_bounds, QRect(267, 277, 6, 6));
    // Filled inside the one-pixel outline: logical pixels 268 to 271 of its middle row.
    EXPECT_EQ(Logical(picture, 270, 280), kRed);
    EXPECT_EQ(Logical(picture, 268, 280), kRed);
    EXPECT_EQ(Logical(picture, 271, 280), kRed);
    EXPECT_EQ(Logical(picture, 274, 280), kBlack);

    // The display thread's pictures and the trail canvas have the same density and places.
    CCelestialBody traced;
    ASSERT_EQ(m_doc.GetBodyCopyById(id, traced), 0);
    traced.SetTrail(1);
    m_doc.ModifyBody(traced);
    CBodyList state;
    state.CopyFrom(m_doc.GetSimulation().GetWorkingList());
    state.SetTime(3600.0);
    ASSERT_EQ(m_view->DrawState(&state), 0);
    const QImage drawn = m_view->GetPublishedPicture();
    ASSERT_EQ(drawn.size(), picture.size());
    EXPECT_EQ(Logical(drawn, 270, 280), kRed);
    EXPECT_EQ(Logical(drawn, 5, 300), kAxisGrey);
    EXPECT_EQ(Logical(m_view->GetTrailCanvas(), 270, 280), kRed) << "one logical pixel of trail";
    EXPECT_EQ(Logical(m_view->GetTrailCanvas(), 271, 280), kBlack);

    // The hit rectangle: five pixels right of or above the body picks it, five left of or below
    // does not; a position between logical pixels counts as the pixel it lies in.
    struct Case {
        QPointF click;
        bool picked;
    };
    const Case cases[] = {
        {{270, 280}, true},      {{275, 280}, true},  {{270, 275}, true},    {{275.5, 275.5}, true},
        {{266.5, 280.5}, true},  {{265, 280}, false}, {{264.5, 280}, false}, {{270, 285}, false},
        {{270.5, 285.5}, false}, {{276, 280}, false}, {{270, 274.5}, false},
    };
    for (const Case& c : cases) {
        m_doc.SetActiveBodyById(-1);
        const QPointF global = m_view->mapToGlobal(c.click);
        QMouseEvent press(QEvent::MouseButtonPress, c.click, global, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(m_view.get(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, c.click, global, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(m_view.get(), &release);
        EXPECT_EQ(m_doc.GetActiveBodyId(), c.picked ? id : -1) << c.click.x() << "," << c.click.y();
    }
}

// A drag and the measuring circle follow the pointer in logical pixels, whatever the density.
TEST_F(View2dAtScreenScale, ADragAndTheMeasuringCircleFollowThePointerInLogicalPixels) {
    const int id = Insert(0, 0); // on the origin, (250, 300)
    const auto send = [this](QEvent::Type type, const QPointF& p, Qt::MouseButtons buttons,
                             Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, p, m_view->mapToGlobal(p), button, buttons, modifiers);
        QApplication::sendEvent(m_view.get(), &event);
    };
    send(QEvent::MouseButtonPress, QPointF(250, 300), Qt::LeftButton);
    send(QEvent::MouseMove, QPointF(280.5, 260.5), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, QPointF(280.5, 260.5), Qt::NoButton);
    CBody2d object;
    ASSERT_TRUE(m_view->GetObjectCopy(id, object));
    EXPECT_EQ(object.m_position, CVector2(30, 40));
    EXPECT_EQ(Logical(m_view->GetPicture(), 280, 260), kRed);

    // Measured from there to 50 pixels right of it: the circle's rightmost point, a whole
    // logical pixel of cyan.
    send(QEvent::MouseButtonPress, QPointF(280, 260), Qt::LeftButton, Qt::ControlModifier);
    send(QEvent::MouseMove, QPointF(330, 260), Qt::LeftButton);
    const QImage picture = m_view->GetPicture();
    EXPECT_EQ(Logical(picture, 330, 260), qRgb(0, 255, 255));
    EXPECT_EQ(Logical(picture, 331, 260), kBlack);
    EXPECT_EQ(Logical(picture, 330, 259), kBlack);
    send(QEvent::MouseButtonRelease, QPointF(330, 260), Qt::NoButton);
}

TEST_F(View2dAtScreenScale, TheLegendsAreTwelveLogicalPixelsHighInTheirPlace) {
    const QImage picture = m_view->GetPicture();
    const int h = 400;
    // The lines: the distance legend's 10 pixels at H - 30, the velocity legend's 20 at H - 20.
    EXPECT_EQ(Logical(picture, 10, h - 30), kLegendGrey);
    EXPECT_EQ(Logical(picture, 19, h - 30), kLegendGrey);
    EXPECT_EQ(Logical(picture, 20, h - 30), kBlack);
    EXPECT_EQ(Logical(picture, 10, h - 31), kBlack);
    EXPECT_EQ(Logical(picture, 29, h - 20), kLegendGrey);
    EXPECT_EQ(Logical(picture, 15, h - 19), kBlack);
    EXPECT_EQ(Logical(picture, 15, h - 21), kBlack);

    // The texts' rows from the top of "0.050 UA" to the foot of "30.000 Mil.Km./h", in logical
    // pixels, against the 12-pixel font's own measures.
    int top = -1;
    int bottom = -1;
    for (int y = Device(h - 45); y < Device(h); ++y) {
        for (int x = Device(32); x < Device(250); ++x) {
            if (picture.pixel(x, y) == kLegendGrey) {
                top = top < 0 ? y : top;
                bottom = y;
                break;
            }
        }
    }
    ASSERT_GE(top, 0) << "the legend texts are drawn";
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(12);
    const QFontMetrics metrics(font);
    const int expectedTop = h - 35 + metrics.ascent() + metrics.tightBoundingRect("0.050 UA").top();
    const int expectedBottom = h - 25 + metrics.ascent() + metrics.tightBoundingRect("30.000").bottom();
    EXPECT_NEAR(std::floor(top / m_ratio), expectedTop, 1.0);
    EXPECT_NEAR(std::floor(bottom / m_ratio), expectedBottom, 1.0);
    EXPECT_NEAR(std::floor(bottom / m_ratio) - std::floor(top / m_ratio), expectedBottom - expectedTop, 1.0);
}

TEST_F(View2dAtScreenScale, PrintingMeasuresTheLegendLinesInLogicalPixels) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("page.pdf"));
    CSnapshotPrint::Layout layout;
    ASSERT_EQ(m_view->PrintSnapshot(printer, &layout), 0);
    // The page is the same at any density: the picture as wide as the page, and each legend
    // line what 20 pixels of the 400-pixel view stand for.
    EXPECT_EQ(layout.geometry.width, printer.width() - 10);
    EXPECT_EQ(layout.geometry.height, layout.geometry.width);
    const double twenty = 20.0 * layout.geometry.image.width() / 400.0;
    EXPECT_NEAR(layout.velocityLine.dx(), twenty, 1.0);
    EXPECT_NEAR(layout.distanceLine.dx(), twenty, 1.0);
    EXPECT_TRUE(m_sink.Messages().empty());
}

} // namespace
