// Printing the view: the pure parts (black/white swap, page geometry, legend texts) on their
// own, then whole pages printed to PDF files, rendered with pdftoppm and read with pdftotext.
#include "views/CSnapshotPrint.h"
#include "views/CViewSimulation2d.h"

#include "document/CRuvo01Doc.h"
#include "support/RecordingSink.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLocale>
#include <QPageSize>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr double kAU = 1.496e11;
// The new document's distance scale: 0.005 UA per pixel.
constexpr double kMetresPerPixel = 0.005 * kAU;
// Resolution the pages are rendered at.
constexpr int kRenderDpi = 50;

using enum CTimeMeasure::Unit;
using enum CDistanceMeasure::Unit;
using enum CVelocityMeasure::Unit;

const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kWhite = qRgb(255, 255, 255);

bool Near(QRgb a, QRgb b, int tolerance) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Output of a poppler tool run on a PDF file, or nothing when it failed.
std::optional<QByteArray> RunTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}

QImage RenderPage(const QString& pdf, const QString& prefix, int dpi) {
    if (!RunTool("pdftoppm", {"-png", "-r", QString::number(dpi), "-singlefile", pdf, prefix})) {
        return {};
    }
    return QImage(prefix + ".png").convertToFormat(QImage::Format_RGB32);
}

QString PdfText(const QString& pdf) {
    const auto out = RunTool("pdftotext", {pdf, "-"});
    return out ? QString::fromUtf8(*out) : QString();
}

// ---- Black and white.

TEST(CSnapshotPrint, SwapsPureBlackAndPureWhitePixelByPixel) {
    struct Case {
        QRgb in;
        QRgb out;
    };
    const Case cases[] = {
        {kBlack, kWhite},                           // the background prints white
        {kWhite, kBlack},                           // and white prints black
        {qRgb(1, 1, 1), qRgb(1, 1, 1)},             // only the pure colours swap
        {qRgb(254, 254, 254), qRgb(254, 254, 254)}, //
        {qRgb(255, 255, 254), qRgb(255, 255, 254)}, //
        {qRgb(0, 0, 1), qRgb(0, 0, 1)},             //
        {qRgb(255, 0, 0), qRgb(255, 0, 0)},         //
        {qRgb(0, 255, 255), qRgb(0, 255, 255)},     //
        {qRgb(150, 150, 150), qRgb(150, 150, 150)}, //
    };
    constexpr int kCases = int(std::size(cases));
    // Five pixels a row: three bytes each leaves padded rows in a 24-bit picture, where a walk of
    // three bytes at a time would slip out of step with the pixels from the second row on.
    for (const QImage::Format format : {QImage::Format_RGB888, QImage::Format_RGB32}) {
        QImage picture(5, 4, format);
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                picture.setPixel(x, y, cases[(y * 5 + x) % kCases].in);
            }
        }
        if (format == QImage::Format_RGB888) {
            ASSERT_NE(picture.bytesPerLine(), picture.width() * 3) << "the rows must be padded";
        }
        CSnapshotPrint::SwapBlackAndWhite(picture);
        ASSERT_EQ(picture.size(), QSize(5, 4));
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const Case& c = cases[(y * 5 + x) % kCases];
                EXPECT_EQ(picture.pixel(x, y), c.out) << "format " << format << " at " << x << "," << y;
            }
        }
    }
}

TEST(CSnapshotPrint, SwapKeepsAlpha) {
    QImage picture(3, 1, QImage::Format_ARGB32);
    picture.setPixel(0, 0, qRgba(0, 0, 0, 128));
    picture.setPixel(1, 0, qRgba(255, 255, 255, 7));
    picture.setPixel(2, 0, qRgba(1, 1, 1, 0));
    CSnapshotPrint::SwapBlackAndWhite(picture);
    EXPECT_EQ(picture.format(), QImage::Format_ARGB32);
    EXPECT_EQ(picture.pixel(0, 0), qRgba(255, 255, 255, 128));
    EXPECT_EQ(picture.pixel(1, 0), qRgba(0, 0, 0, 7));
    EXPECT_EQ(picture.pixel(2, 0), qRgba(1, 1, 1, 0));
}

// ---- Page geometry.

TEST(CSnapshotPrint, GeometryFitsThePictureToThePageKeepingItsAspect) {
    struct Case {
        const char* what;
        QSize picture;
        QSize page;
        int legend;
        int w, h; // 0 x 0 when nothing fits
    };
    const Case cases[] = {
        {"tall enough page", {400, 300}, {4810, 10000}, 500, 4800, 3600},
        {"wide picture, tall page: the width limits", {1000, 200}, {4810, 7000}, 1000, 4800, 960},
        {"height just enough", {400, 300}, {4810, 3600 + 10 + 500}, 500, 4800, 3600},
        {"one pixel short: the height limits", {400, 300}, {4810, 3599 + 10 + 500}, 500, 4798, 3599},
        {"tall picture: the height limits", {300, 400}, {4810, 4000}, 500, 2617, 3490},
        {"landscape page", {1024, 768}, {13699, 9583}, 1150, 11230, 8423},
        {"heights are cut, not rounded", {1024, 768}, {9583, 13699}, 1150, 9573, 7179},
        {"no picture", {0, 300}, {4810, 10000}, 500, 0, 0},
        {"legends leave no room", {400, 300}, {4810, 600}, 595, 0, 0},
        {"page narrower than its allowance", {400, 300}, {11, 10000}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const CSnapshotPrint::Geometry g = CSnapshotPrint::ComputeGeometry(c.picture, c.page, c.legend);
        EXPECT_EQ(g.width, c.w) << c.what;
        EXPECT_EQ(g.height, c.h) << c.what;
        if (c.w == 0) {
            EXPECT_TRUE(g.image.isEmpty()) << c.what;
            continue;
        }
        // Framed by lines on x = 0 and x = W, y = 0 and y = H; the picture just inside.
        EXPECT_EQ(g.frame, QRect(0, 0, c.w + 1, c.h + 1)) << c.what;
        EXPECT_EQ(g.image, QRect(1, 1, c.w - 1, c.h - 1)) << c.what;
        EXPECT_LE(g.frame.right() + 1, c.page.width()) << c.what;
        EXPECT_LE(g.frame.bottom() + 1 + c.legend, c.page.height()) << c.what;
        // Aspect kept to within the cut pixel.
        const double aspect = double(c.picture.width()) / c.picture.height();
        EXPECT_NEAR(double(g.width) / g.height, aspect, (1.0 + aspect) / g.height) << c.what;
    }
}

// ---- Legend texts.

struct LegendCase {
    double velocity; // in "Mil.Km./h"
    double distance; // in "UA"
    double step;
    int stepUnit;
    const char* velocityText;
    const char* distanceText;
    const char* stepText;
};

const LegendCase kLegendCases[] = {
    // The new document's scales.
    {1.5, 0.005, 1.0, kHours, "30.000 Mil.Km./h", "0.100 UA", "Incremento Tiempo: 1.000 hora"},
    // The velocity is cut to whole units before it is written; the distance is not.
    {1.26, 1.26, 0.5, kYears, "25.000 Mil.Km./h", "25.200 UA", "Incremento Tiempo: 0.500 a\u00f1o"},
    {0.049, 0.0004, 12.3456, kHours, "0.000 Mil.Km./h", "0.008 UA", "Incremento Tiempo: 12.346 hora"},
    {2.0e4, 7.5, 0.001, kHours, "400000.000 Mil.Km./h", "150.000 UA", "Incremento Tiempo: 0.001 hora"},
    // Beyond 12 digits before the point, or where three decimals would read as zero, the
    // exponent form; a whole number of units past any integer type's range keeps its digits.
    {1.0e300, 1.0e290, 1.0e290, kYears, "2.000e+301 Mil.Km./h", "2.000e+291 UA",
     "Incremento Tiempo: 1.000e+290 a\u00f1o"},
    {2.0e8, 1.0e-9, 1.0e-6, kHours, "4000000000.000 Mil.Km./h", "2.000e-08 UA",
     "Incremento Tiempo: 1.000e-06 hora"},
};

void ExpectLegendTexts() {
    for (const LegendCase& c : kLegendCases) {
        CVelocityMeasure velocity;
        velocity.SetUnit(kTenThousandKmPerHour);
        velocity.SetValue(c.velocity);
        CDistanceMeasure distance;
        distance.SetUnit(kAstronomicalUnits);
        distance.SetValue(c.distance);
        CTimeMeasure step;
        step.SetUnit(c.stepUnit);
        step.SetValue(c.step);
        EXPECT_EQ(CSnapshotPrint::VelocityText(velocity), QString::fromUtf8(c.velocityText));
        EXPECT_EQ(CSnapshotPrint::DistanceText(distance), QString::fromUtf8(c.distanceText));
        EXPECT_EQ(CSnapshotPrint::TimeStepText(step), QString::fromUtf8(c.stepText));
    }
}

TEST(CSnapshotPrint, LegendTextsSayWhatTwentyPixelsStandFor) {
    ExpectLegendTexts();
}

TEST(CSnapshotPrintLocale, LegendNumbersKeepThePointInACommaLocale) {
    // The process may already run in a comma locale; make sure of it for Qt and the C library.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    const std::string previousC = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "es_ES.UTF-8");
    ExpectLegendTexts();
    std::setlocale(LC_ALL, previousC.c_str());
    QLocale::setDefault(previous);
}

// ---- Whole pages.

// The 2D view with the print dialog replaced: a chosen PDF file, a refusal, or the real dialog.
class PrintingView : public CViewSimulation2d {
public:
    enum class Choice { PdfFile, Refuse, RealDialog };
    using CViewSimulation2d::CViewSimulation2d;

    Choice choice = Choice::PdfFile;
    QString file;
    int choices = 0;

protected:
    bool ChoosePrinter(QPrinter& printer) override {
        ++choices;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        switch (choice) {
        case Choice::PdfFile:
            return true;
        case Choice::Refuse:
            return false;
        case Choice::RealDialog:
            return CViewSimulation2d::ChoosePrinter(printer);
        }
        return false;
    }
};

class SnapshotPrintTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_window = std::make_unique<QWidget>();
        m_window->resize(400, 300);
        m_view = std::make_unique<PrintingView>(&m_doc, m_window.get());
        m_view->setGeometry(0, 0, 400, 300);
        m_view->file = Path("page.pdf");
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        ASSERT_EQ(m_view->size(), QSize(400, 300));
    }
    void TearDown() override {
        m_view.reset();
        m_window.reset();
    }

    QString Path(const QString& name) const { return m_dir.filePath(name); }

    // A body drawn as a filled circle of radius pixels around plane point (x, y).
    int Insert(double x, double y, int colour, double radius) {
        CCelestialBody body;
        body.SetName("Cuerpo");
        body.SetMass(1.0e24);
        body.SetRadius(radius * kMetresPerPixel);
        body.SetVolume(1);
        body.SetPosition(CVector3(x * kMetresPerPixel, 0.0, y * kMetresPerPixel));
        body.SetColour(colour);
        return m_doc.InsertBody(body);
    }

    // Prints into a PDF file as "&Imprimir" does once a file has been chosen.
    void PrintToPdf(QPrinter& printer, const QString& file) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        ASSERT_EQ(m_view->PrintSnapshot(printer, &m_layout), 0);
        ASSERT_TRUE(QFile::exists(file));
    }

    // Where a device pixel of the printer lands on a page rendered at dpi.
    static QPointF OnRender(const QPrinter& printer, const QPointF& device, int dpi) {
        const QPointF paper = device + printer.pageRect(QPrinter::DevicePixel).topLeft();
        return paper * double(dpi) / double(printer.resolution());
    }
    // Where the centre of a pixel of the view's picture lands on the rendered page.
    QPointF PictureOnRender(const QPrinter& printer, const QSize& picture, const QPoint& p, int dpi) const {
        const QRect image = m_layout.geometry.image;
        const QPointF device(image.x() + (p.x() + 0.5) * image.width() / picture.width(),
                             image.y() + (p.y() + 0.5) * image.height() / picture.height());
        return OnRender(printer, device, dpi);
    }
    // True when some pixel within one pixel of at is near colour.
    static bool NearAround(const QImage& page, const QPointF& at, QRgb colour, int tolerance) {
        const QPoint c = at.toPoint();
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const QPoint q = c + QPoint(dx, dy);
                if (page.valid(q) && Near(page.pixel(q), colour, tolerance)) {
                    return true;
                }
            }
        }
        return false;
    }
    // The centre of the pixels of the picture that have exactly this colour.
    static std::optional<QPoint> Find(const QImage& picture, QRgb colour) {
        long long sx = 0, sy = 0, n = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                if (picture.pixel(x, y) == colour) {
                    sx += x;
                    sy += y;
                    ++n;
                }
            }
        }
        if (n == 0) {
            return std::nullopt;
        }
        return QPoint(int(sx / n), int(sy / n));
    }

    QTemporaryDir m_dir;
    RecordingSink m_sink;
    CRuvo01Doc m_doc;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<PrintingView> m_view;
    CSnapshotPrint::Layout m_layout;
};

TEST_F(SnapshotPrintTest, PagePrintsThePictureWithBlackAndWhiteSwapped) {
    Insert(-100, 150, 0x0000FF, 12); // red, at screen (150, 150)
    Insert(70, 200, 0xFFFFFF, 12);   // white, at screen (320, 100)
    const QImage picture = m_view->GetPicture();
    ASSERT_EQ(picture.size(), QSize(400, 300));

    QPrinter printer(QPrinter::HighResolution);
    PrintToPdf(printer, Path("page.pdf"));
    EXPECT_TRUE(m_sink.Messages().empty());
    const QImage page = RenderPage(Path("page.pdf"), Path("page"), kRenderDpi);
    ASSERT_FALSE(page.isNull());

    // The picture fills the printable width, less the allowance, at the picture's aspect.
    EXPECT_EQ(m_layout.geometry.width, printer.width() - 10);
    EXPECT_NEAR(m_layout.geometry.height, m_layout.geometry.width * 0.75, 1.0);

    const std::optional<QPoint> red = Find(picture, qRgb(255, 0, 0));
    const std::optional<QPoint> white = Find(picture, kWhite);
    ASSERT_TRUE(red && white) << "both bodies are on the screen";
    EXPECT_TRUE(
        NearAround(page, PictureOnRender(printer, picture.size(), *red, kRenderDpi), qRgb(255, 0, 0), 40));
    EXPECT_TRUE(NearAround(page, PictureOnRender(printer, picture.size(), *white, kRenderDpi), kBlack, 40))
        << "white prints black";

    // The black background prints white: sample spots clear of the bodies, axes and legends.
    for (const QPoint p : {QPoint(40, 40), QPoint(200, 60), QPoint(360, 250), QPoint(120, 220)}) {
        for (int dy = -4; dy <= 4; ++dy) {
            for (int dx = -4; dx <= 4; ++dx) {
                ASSERT_EQ(picture.pixel(p + QPoint(dx, dy)), kBlack) << "black on the screen";
            }
        }
        const QPointF at = PictureOnRender(printer, picture.size(), p, kRenderDpi);
        EXPECT_TRUE(Near(page.pixel(at.toPoint()), kWhite, 8)) << p.x() << "," << p.y();
    }

    // The frame: a dark line just above the picture's top edge, where the picture is white.
    const QPointF top = OnRender(printer, QPointF(m_layout.geometry.width / 2.0, 0.0), kRenderDpi);
    bool frame = false;
    for (int dy = -1; dy <= 1; ++dy) {
        frame = frame || qGray(page.pixel(top.toPoint() + QPoint(0, dy))) < 160;
    }
    EXPECT_TRUE(frame);
    // Outside the frame the page stays blank.
    const QPointF outside = OnRender(printer, QPointF(m_layout.geometry.width / 2.0, -120.0), kRenderDpi);
    EXPECT_TRUE(Near(page.pixel(outside.toPoint()), kWhite, 8));
}

TEST_F(SnapshotPrintTest, ThePicturesLegendsPrintInTheirGreyWithoutDarkOutlines) {
    const QImage picture = m_view->GetPicture();
    ASSERT_EQ(picture.size(), QSize(400, 300));
    // The legends' corner of the picture, clear of the axes and their ticks.
    const QRect legends(5, 258, 230, 34);
    int lit = 0;
    for (int y = legends.top(); y <= legends.bottom(); ++y) {
        for (int x = legends.left(); x <= legends.right(); ++x) {
            lit += picture.pixel(x, y) != kBlack;
        }
    }
    ASSERT_GT(lit, 100) << "both legends are in the corner";

    QPrinter printer(QPrinter::HighResolution);
    PrintToPdf(printer, Path("legends.pdf"));
    constexpr int kDpi = 300;
    const QImage page = RenderPage(Path("legends.pdf"), Path("legends"), kDpi);
    ASSERT_FALSE(page.isNull());
    const QPointF topLeft = PictureOnRender(printer, picture.size(), legends.topLeft(), kDpi);
    const QPointF bottomRight = PictureOnRender(printer, picture.size(), legends.bottomRight(), kDpi);
    const QRect onPage = QRectF(topLeft, bottomRight).toAlignedRect();
    ASSERT_GT(onPage.width(), 2 * legends.width()) << "several page pixels per picture pixel";

    // On white paper the legends keep the grey they have on the screen (the swap changes pure
    // black and pure white only); nothing on the way from that grey to black may show, which
    // is what smoothed text edges turn into.
    const QRgb legendGrey = qRgb(200, 200, 200);
    int grey = 0;
    int dark = 0;
    QPoint firstDark;
    for (int y = onPage.top(); y <= onPage.bottom(); ++y) {
        for (int x = onPage.left(); x <= onPage.right(); ++x) {
            const QRgb p = page.pixel(x, y);
            grey += Near(p, legendGrey, 12);
            if (qGray(p) < 200 - 12 && dark++ == 0) {
                firstDark = QPoint(x, y);
            }
        }
    }
    EXPECT_EQ(dark, 0) << "first at " << firstDark.x() << "," << firstDark.y();
    EXPECT_GT(grey, lit) << "the legends are on the page";
}

TEST_F(SnapshotPrintTest, LegendLinesMeasureTwentyPixelsOfThePicture) {
    QPrinter printer(QPrinter::HighResolution);
    PrintToPdf(printer, Path("lines.pdf"));
    const QImage page = RenderPage(Path("lines.pdf"), Path("lines"), kRenderDpi);
    ASSERT_FALSE(page.isNull());
    // Twenty pixels of the picture, as wide as they are on this page.
    const double pagePixels = 20.0 * m_layout.geometry.image.width() / 400.0;
    const double expected = pagePixels * kRenderDpi / printer.resolution();
    ASSERT_GT(expected, 5.0) << "a line of 20 printer pixels would be under one pixel here";
    for (const QLine& line : {m_layout.velocityLine, m_layout.distanceLine}) {
        // The longest dark run on the line's row, left of where the value text starts.
        const QPointF start = OnRender(printer, line.p1(), kRenderDpi);
        const int valueStart = int(OnRender(printer, m_layout.velocityValue, kRenderDpi).x());
        int longest = 0;
        int longestStart = -1;
        for (int dy = -1; dy <= 1; ++dy) {
            const int y = int(start.y()) + dy;
            int run = 0;
            for (int x = 0; x < valueStart; ++x) {
                run = qGray(page.pixel(x, y)) < 192 ? run + 1 : 0;
                if (run > longest) {
                    longest = run;
                    longestStart = x - run + 1;
                }
            }
        }
        EXPECT_NEAR(longest, expected, 2.0) << "line at y " << line.y1();
        EXPECT_NEAR(longestStart, start.x(), 2.0);
    }
}

TEST_F(SnapshotPrintTest, LegendsSitUnderThePictureInTheirRows) {
    QPrinter printer(QPrinter::HighResolution);
    PrintToPdf(printer, Path("rows.pdf"));
    const auto html = RunTool("pdftotext", {"-bbox", Path("rows.pdf"), "-"});
    ASSERT_TRUE(html);
    // Word boxes in points, from the top of the paper.
    struct Word {
        double xMin, yMin, xMax;
    };
    std::map<QString, std::vector<Word>> words;
    const QRegularExpression re(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="[\d.]+">([^<]*)</word>)re");
    for (auto it = re.globalMatch(QString::fromUtf8(*html)); it.hasNext();) {
        const auto m = it.next();
        words[m.captured(4)].push_back(
            {m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble()});
    }
    ASSERT_EQ(words["Escala"].size(), 2u);
    std::sort(words["Escala"].begin(), words["Escala"].end(),
              [](const Word& a, const Word& b) { return a.yMin < b.yMin; });
    ASSERT_EQ(words["Incremento"].size(), 1u);
    ASSERT_EQ(words["30.000"].size(), 1u);
    ASSERT_EQ(words["0.100"].size(), 1u);
    const double toPoints = 72.0 / printer.resolution();
    const double pictureBottom =
        (printer.pageRect(QPrinter::DevicePixel).top() + m_layout.geometry.height) * toPoints;
    const double line = m_layout.lineStep * toPoints;
    const Word velocityTitle = words["Escala"][0];
    const Word distanceTitle = words["Escala"][1];
    // Rows of one line each, the first a line below the picture.
    EXPECT_GT(velocityTitle.yMin, pictureBottom + 0.5 * line);
    EXPECT_NEAR(words["30.000"][0].yMin - velocityTitle.yMin, line, 0.3 * line);
    EXPECT_NEAR(distanceTitle.yMin - velocityTitle.yMin, 2 * line, 0.3 * line);
    EXPECT_NEAR(words["0.100"][0].yMin - velocityTitle.yMin, 3 * line, 0.3 * line);
    // The time step on the first row, clear to the right of the velocity value.
    const Word step = words["Incremento"][0];
    EXPECT_NEAR(step.yMin, velocityTitle.yMin, 0.3 * line);
    EXPECT_GT(step.xMin, words["30.000"][0].xMax);
    // The values start after their lines, the titles before them.
    EXPECT_GT(words["30.000"][0].xMin,
              (m_layout.velocityLine.x2() + printer.pageRect(QPrinter::DevicePixel).left()) * toPoints);
    EXPECT_LT(velocityTitle.xMin,
              (m_layout.velocityLine.x1() + printer.pageRect(QPrinter::DevicePixel).left()) * toPoints);
}

TEST_F(SnapshotPrintTest, ImprimirWritesTheLegendsOfTheDocumentsScales) {
    int n = 0;
    for (const LegendCase& c : kLegendCases) {
        CVelocityMeasure velocity;
        velocity.SetUnit(kTenThousandKmPerHour);
        velocity.SetValue(c.velocity);
        EXPECT_EQ(0, m_doc.SetVelocityScale(velocity));
        CDistanceMeasure distance;
        distance.SetUnit(kAstronomicalUnits);
        distance.SetValue(c.distance);
        EXPECT_EQ(0, m_doc.SetDistanceScale(distance));
        CTimeMeasure step;
        step.SetUnit(c.stepUnit);
        step.SetValue(c.step);
        EXPECT_EQ(0, m_doc.SetTimeStep(step));

        m_view->file = Path(QString("scales%1.pdf").arg(n++));
        m_view->OnFilePrint();
        EXPECT_EQ(m_view->choices, n);
        ASSERT_TRUE(QFile::exists(m_view->file));
        const QString text = PdfText(m_view->file);
        EXPECT_TRUE(text.contains("Escala Velocidad")) << text.toStdString();
        EXPECT_TRUE(text.contains("Escala distancia:")) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.velocityText))) << c.velocityText << "\n"
                                                                      << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.distanceText))) << c.distanceText << "\n"
                                                                      << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.stepText))) << c.stepText << "\n" << text.toStdString();
    }
    EXPECT_TRUE(m_sink.Messages().empty());
}

TEST_F(SnapshotPrintTest, ANewDocumentPrintsItsDefaultScales) {
    // The document the frame shows first, as the new-document routine leaves it.
    m_view->OnFilePrint();
    const QString text = PdfText(m_view->file);
    EXPECT_TRUE(text.contains("30.000 Mil.Km./h")) << text.toStdString();
    EXPECT_TRUE(text.contains("0.100 UA")) << text.toStdString();
    EXPECT_TRUE(text.contains("Incremento Tiempo: 1.000 hora")) << text.toStdString();
}

TEST_F(SnapshotPrintTest, APageWithNoRoomForThePictureStillGetsTheLegends) {
    // A strip of paper lower than the five legend lines.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QSizeF(300.0, 25.0), QPageSize::Millimeter));
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(Path("strip.pdf"));
    EXPECT_EQ(m_view->PrintSnapshot(printer, &m_layout), 0);
    ASSERT_LT(printer.height(), 5 * m_layout.lineStep) << "the strip must be lower than the legends";
    EXPECT_EQ(m_layout.geometry.width, 0);
    ASSERT_EQ(m_sink.Messages().size(), 1u);
    EXPECT_EQ(m_sink.Messages()[0], "Error en impresion3");
    const QString text = PdfText(Path("strip.pdf"));
    EXPECT_TRUE(text.contains("Escala Velocidad")) << text.toStdString();
    EXPECT_TRUE(text.contains("Incremento Tiempo: 1.000 hora")) << text.toStdString();
}

TEST_F(SnapshotPrintTest, NoPictureStartsNoPrintJob) {
    // What a view has to show before the display thread has published its first picture.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(Path("none.pdf"));
    EXPECT_EQ(CSnapshotPrint::Print(printer, QImage(), m_doc.GetDistanceScale(), m_doc.GetVelocityScale(),
                                    m_doc.GetTimeStep()),
              -1);
    EXPECT_EQ(m_sink.Messages(), std::vector<std::string>{"Error en impresion2"});
    EXPECT_FALSE(QFile::exists(Path("none.pdf")));
}

TEST_F(SnapshotPrintTest, RefusedChoicePrintsNothingAndSaysNothing) {
    m_view->choice = PrintingView::Choice::Refuse;
    m_view->OnFilePrint();
    EXPECT_EQ(m_view->choices, 1);
    EXPECT_FALSE(QFile::exists(m_view->file));
    EXPECT_TRUE(m_sink.Messages().empty());
}

TEST_F(SnapshotPrintTest, CancellingThePrintDialogPrintsNothingAndSaysNothing) {
    // The real dialog, owned by the view, cancelled as a user would.
    m_view->choice = PrintingView::Choice::RealDialog;
    QPointer<QDialog> seen;
    int shown = 0;
    QWidget* owner = nullptr;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (dialog && dialog != seen) {
            seen = dialog;
            ++shown;
            owner = dialog->parentWidget();
            QTimer::singleShot(0, dialog, [dialog] { dialog->reject(); });
        }
    });
    poll.start();
    m_view->OnFilePrint();
    poll.stop();
    EXPECT_EQ(m_view->choices, 1);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(owner, m_view.get());
    EXPECT_FALSE(QFile::exists(m_view->file));
    EXPECT_TRUE(m_sink.Messages().empty());
}

TEST_F(SnapshotPrintTest, APrinterThatCannotStartSaysSoAndPrintsNothing) {
    m_view->file = Path("missing-folder/page.pdf");
    m_view->OnFilePrint();
    ASSERT_EQ(m_sink.Messages().size(), 1u);
    EXPECT_EQ(m_sink.Messages()[0], "Error en empezar impresion");
    EXPECT_FALSE(QFile::exists(m_view->file));
}

} // namespace
