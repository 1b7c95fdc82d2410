// The object properties dialog on real widgets: the new-body defaults, conversions through SI
// relative to the reference frame, the refusal of numbers that are not finite, Cancel and
// Escape, and the modification that applies only what the user changed onto the body as it is
// at OK. Tests named Locale run again under a comma locale.
#include "dialogs/CObjectPropertiesDlg.h"

#include "document/CRuvo01Doc.h"
#include "support/RecordingSink.h"
#include "support_ui/RunModal.h"
#include "support_ui/TypeInto.h"
#include "units/CMassMeasure.h"
#include "widgets/CDialogUnits.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace {

using Dlg = CObjectPropertiesDlg;

using enum CDistanceMeasure::Unit;
using enum CMassMeasure::Unit;
using enum CVelocityMeasure::Unit;
constexpr double kAu = 1.496e11;

void ExpectSameBody(const CCelestialBody& actual, const CCelestialBody& expected) {
    EXPECT_EQ(actual.GetId(), expected.GetId());
    EXPECT_STREQ(actual.GetNameText(), expected.GetNameText());
    EXPECT_EQ(actual.GetPosition(), expected.GetPosition());
    EXPECT_EQ(actual.GetVelocity(), expected.GetVelocity());
    EXPECT_EQ(actual.GetMass(), expected.GetMass());
    EXPECT_EQ(actual.GetRadius(), expected.GetRadius());
    EXPECT_EQ(actual.GetKineticEnergy(), expected.GetKineticEnergy());
    EXPECT_EQ(actual.GetColour(), expected.GetColour());
    EXPECT_EQ(actual.GetTrail(), expected.GetTrail());
    EXPECT_EQ(actual.GetVolume(), expected.GetVolume());
    EXPECT_EQ(actual.GetOmit(), expected.GetOmit());
    EXPECT_EQ(actual.GetVisible(), expected.GetVisible());
    EXPECT_EQ(actual.GetShowVelocity(), expected.GetShowVelocity());
}

class CObjectPropertiesDlgTest : public ::testing::Test {
protected:
    int Insert(const char* name, const CVector3& position, const CVector3& velocity, double mass = 1.0e20) {
        CCelestialBody body;
        body.SetName(name);
        body.SetMass(mass);
        body.SetPosition(position);
        body.SetVelocity(velocity);
        return m_doc.InsertBody(body);
    }
    CCelestialBody Stored(int id) const {
        CCelestialBody body;
        EXPECT_EQ(m_doc.GetBodyCopyById(id, body), 0);
        return body;
    }

    // Shows a dialog as the active window, for Qt alone (asking the X server for the input focus
    // would race with the other test processes sharing it).
    static void Show(Dlg& dialog) {
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        QApplication::setActiveWindow(&dialog);
    }

    static QLineEdit* Edit(QWidget& dialog, int id) {
        return dialog.findChild<QLineEdit*>(CDialogUnits::ControlName(id));
    }
    static QComboBox* Combo(QWidget& dialog, int id) {
        return dialog.findChild<QComboBox*>(CDialogUnits::ControlName(id));
    }
    static QCheckBox* Check(QWidget& dialog, int id) {
        return dialog.findChild<QCheckBox*>(CDialogUnits::ControlName(id));
    }
    static std::string Text(QWidget& dialog, int id) { return Edit(dialog, id)->text().toStdString(); }
    static double Number(QWidget& dialog, int id) { return Edit(dialog, id)->text().toDouble(); }
    static QColor SwatchColour(QWidget& dialog) {
        return dialog.findChild<QLabel*>(CDialogUnits::ControlName(Dlg::kSwatch))
            ->palette()
            .color(QPalette::Window);
    }

    // Types text into an edit as the user does: click into it, erase what is there, type.
    static void Type(QWidget& dialog, int id, const QString& text) { TypeInto(Edit(dialog, id), text); }
    static void Click(QWidget& dialog, int id) {
        QTest::mouseClick(dialog.findChild<QPushButton*>(CDialogUnits::ControlName(id)), Qt::LeftButton);
    }
    static void ChooseUnit(QWidget& dialog, int comboId, int unit) {
        Combo(dialog, comboId)->setCurrentIndex(unit);
    }

    // Runs command while a user does act() in the dialog it opens modally.
    template <typename Command> int RunModal(Command command, const std::function<void(Dlg&)>& act) {
        return ::RunModal<Dlg>(command, act);
    }

    // Makes a body far off the origin and moving the reference frame.
    int UseBodyFrame(const CVector3& position, const CVector3& velocity) {
        const int id = Insert("Marco", position, velocity);
        m_doc.SetReferenceFrame(2, id);
        return id;
    }

    RecordingSink m_sink;
    CRuvo01Doc m_doc;
};

TEST_F(CObjectPropertiesDlgTest, OpensWithTheNewBodysDefaultsAndOkPlacesItAtTheFrameOrigin) {
    struct Case {
        const char* label;
        CVector3 framePosition; // the frame's body, none when both are zero
        CVector3 frameVelocity;
    };
    const std::vector<Case> cases = {
        {"absolute origin", {0, 0, 0}, {0, 0, 0}},
        {"a body as the frame", {1.0e11, 0, 0}, {0, 0, 3.0e4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.framePosition != CVector3() || c.frameVelocity != CVector3()) {
            UseBodyFrame(c.framePosition, c.frameVelocity);
        }
        Dlg dialog(&m_doc);
        Show(dialog);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Propiedades del Objeto"));
        EXPECT_EQ(Text(dialog, Dlg::kName), "Objeto1");
        EXPECT_EQ(Text(dialog, Dlg::kMass), "1");
        EXPECT_EQ(Text(dialog, Dlg::kRadius), "1");
        for (int id : {Dlg::kX, Dlg::kY, Dlg::kZ, Dlg::kVy, Dlg::kVz}) {
            EXPECT_EQ(Text(dialog, id), "0") << id;
        }
        EXPECT_EQ(Text(dialog, Dlg::kVx), "100");
        EXPECT_EQ(Combo(dialog, Dlg::kMassUnit)->currentText(), QStringLiteral("kg"));
        EXPECT_EQ(Combo(dialog, Dlg::kRadiusUnit)->currentText(), QStringLiteral("Metros"));
        EXPECT_EQ(Combo(dialog, Dlg::kPositionUnit)->currentText(), QStringLiteral("Metros"));
        EXPECT_EQ(Combo(dialog, Dlg::kVelocityUnit)->currentText(), QStringLiteral("m/s"));
        EXPECT_EQ(Combo(dialog, Dlg::kVelocityUnit)->count(), 20);
        EXPECT_TRUE(Check(dialog, Dlg::kVisible)->isChecked());
        for (int id : {Dlg::kTrail, Dlg::kVolume, Dlg::kOmit, Dlg::kShowVelocity}) {
            EXPECT_FALSE(Check(dialog, id)->isChecked()) << id;
        }
        EXPECT_EQ(SwatchColour(dialog), QColor(0, 255, 0));
        const auto* picture = dialog.findChild<QLabel*>(CDialogUnits::ControlName(Dlg::kPicture));
        ASSERT_NE(picture, nullptr);
        EXPECT_FALSE(picture->pixmap().isNull()) << "bitmap 142 is missing";

        Click(dialog, Dlg::kOk);
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
        const CCelestialBody& body = dialog.GetBody();
        EXPECT_EQ(body.GetId(), -1);
        EXPECT_STREQ(body.GetNameText(), "Objeto1");
        EXPECT_EQ(body.GetMass(), 1.0);
        EXPECT_EQ(body.GetRadius(), 1.0);
        EXPECT_EQ(body.GetPosition(), c.framePosition);
        EXPECT_EQ(body.GetVelocity(), c.frameVelocity + CVector3(100, 0, 0));
        EXPECT_EQ(body.GetKineticEnergy(), body.GetVelocity().Length() * body.GetVelocity().Length() / 2);
        EXPECT_EQ(body.GetColour(), CCelestialBody::kDefaultColour);
        EXPECT_EQ(body.GetVisible(), 1);
        EXPECT_EQ(body.GetTrail() + body.GetVolume() + body.GetOmit() + body.GetShowVelocity(), 0);
        EXPECT_TRUE(m_sink.Messages().empty());
    }
}

// Switching units converts the numbers on screen and never the quantity; OK stores SI.
TEST_F(CObjectPropertiesDlgTest, UnitChangesConvertThroughSILocale) {
    struct Step {
        int unit;
        double shown; // the number the field then shows
    };
    struct Case {
        const char* label;
        int field;
        int combo;
        const char* typed; // in the box's first unit; null keeps the default
        std::vector<Step> steps;
        double stored; // SI, as OK stores it
        double (*read)(const CCelestialBody&);
    };
    const std::vector<Case> cases = {
        {"position m, km, UA",
         Dlg::kX,
         Dlg::kPositionUnit,
         "1.496e11",
         {{kKilometres, 1.496e8}, {kAstronomicalUnits, 1.0}},
         1.496e11,
         [](const CCelestialBody& b) { return b.GetPosition().GetX(); }},
        {"mass kg, Sol, kg",
         Dlg::kMass,
         Dlg::kMassUnit,
         nullptr,
         {{kSolarMasses, 1.0 / 1.989e30}, {kKilograms, 1.0}},
         1.0,
         [](const CCelestialBody& b) { return b.GetMass(); }},
        {"radius m, km",
         Dlg::kRadius,
         Dlg::kRadiusUnit,
         "6.378e6",
         {{kKilometres, 6378.0}},
         6.378e6,
         [](const CCelestialBody& b) { return b.GetRadius(); }},
        {"velocity m/s, Km./h",
         Dlg::kVx,
         Dlg::kVelocityUnit,
         nullptr,
         {{kKmPerHour, 360.0}},
         100.0,
         [](const CCelestialBody& b) { return b.GetVelocity().GetX(); }},
        {"a typed number goes with its unit: 2.5 km to m",
         Dlg::kZ,
         Dlg::kPositionUnit,
         nullptr,
         {{kKilometres, 0.0}},
         2500.0,
         [](const CCelestialBody& b) { return b.GetPosition().GetZ(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Dlg dialog(&m_doc);
        Show(dialog);
        if (c.typed) {
            Type(dialog, c.field, QString::fromLatin1(c.typed));
        }
        for (const Step& s : c.steps) {
            ChooseUnit(dialog, c.combo, s.unit);
            EXPECT_NEAR(Number(dialog, c.field), s.shown, std::abs(s.shown) * 1e-14);
        }
        if (c.field == Dlg::kZ) {
            // Typed in km, then shown back in metres.
            Type(dialog, Dlg::kZ, QStringLiteral("2.5"));
            ChooseUnit(dialog, c.combo, 0);
            EXPECT_EQ(Text(dialog, Dlg::kZ), "2500");
        }
        Click(dialog, Dlg::kOk);
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_NEAR(c.read(dialog.GetBody()), c.stored, std::abs(c.stored) * 1e-15);
        EXPECT_TRUE(m_sink.Messages().empty());
    }
}

// A unit change reads only the numbers its box governs: one that is not a number is refused
// there and shown again as the quantity it stood for; a text elsewhere is left as typed.
TEST_F(CObjectPropertiesDlgTest, AUnitChangeRefusesWhatIsNotANumberAndKeepsTheQuantityLocale) {
    Dlg dialog(&m_doc);
    Show(dialog);
    Type(dialog, Dlg::kX, QStringLiteral("3e3"));
    ChooseUnit(dialog, Dlg::kPositionUnit, kKilometres);
    Type(dialog, Dlg::kX, QStringLiteral("1,5"));
    Type(dialog, Dlg::kY, QStringLiteral("inf"));
    Type(dialog, Dlg::kMass, QStringLiteral("abc"));
    ChooseUnit(dialog, Dlg::kPositionUnit, 0);
    EXPECT_EQ(m_sink.Messages(),
              (std::vector<std::string>{"Introduzca un número.", "Introduzca un número."}));
    EXPECT_EQ(Text(dialog, Dlg::kX), "3000");
    EXPECT_EQ(Text(dialog, Dlg::kY), "0");
    EXPECT_EQ(Text(dialog, Dlg::kMass), "abc");
}

TEST_F(CObjectPropertiesDlgTest, NumbersAreRelativeToTheFrameLocale) {
    const CVector3 origin(1.0e11, 0, 0);
    const CVector3 frameVelocity(0, 0, 3.0e4);
    const int frameId = UseBodyFrame(origin, frameVelocity);

    // Inserting: 2 "UA" along x lies 2.992e11 m beyond the frame's origin.
    {
        Dlg dialog(&m_doc);
        Show(dialog);
        ChooseUnit(dialog, Dlg::kPositionUnit, kAstronomicalUnits);
        Type(dialog, Dlg::kX, QStringLiteral("2"));
        Type(dialog, Dlg::kVz, QStringLiteral("-1.5"));
        Click(dialog, Dlg::kOk);
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.GetBody().GetPosition(), CVector3(2 * kAu + 1.0e11, 0, 0));
        EXPECT_EQ(dialog.GetBody().GetVelocity(), CVector3(100, 0, 3.0e4 - 1.5));
    }
    // Modifying: a body is shown relative to the frame; the frame's own body sits at its origin.
    const int other = Insert("Otro", {4.0e11, 2.0e10, -3.0e10}, {10, 20, 3.0e4 + 30});
    struct Case {
        int id;
        double shown[6]; // x, y, z, vx, vy, vz
    };
    const std::vector<Case> cases = {
        {frameId, {0, 0, 0, 0, 0, 0}},
        {other, {3.0e11, 2.0e10, -3.0e10, 10, 20, 30}},
    };
    const int fields[6] = {Dlg::kX, Dlg::kY, Dlg::kZ, Dlg::kVx, Dlg::kVy, Dlg::kVz};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Dlg dialog(&m_doc);
        dialog.SetBody(Stored(c.id));
        Show(dialog);
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(Number(dialog, fields[i]), c.shown[i]) << fields[i];
        }
        Click(dialog, Dlg::kOk);
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
        // Untouched, everything goes back to the last bit.
        ExpectSameBody(dialog.GetBody(), Stored(c.id));
    }
}

TEST_F(CObjectPropertiesDlgTest, ModifyingShowsTheBodysOwnFields) {
    CCelestialBody body;
    body.SetName("Tierra");
    body.SetMass(5.98e24);
    body.SetRadius(6.378e6);
    body.SetColour(0x0000FF); // red
    body.SetTrail(1);
    body.SetOmit(1);
    body.SetVisible(0);
    body.SetShowVelocity(1);
    body.SetPosition(kAu, 0, 0);
    const int id = m_doc.InsertBody(body);
    Dlg dialog(&m_doc);
    dialog.SetBody(Stored(id));
    Show(dialog);
    EXPECT_EQ(Text(dialog, Dlg::kName), "Tierra");
    EXPECT_EQ(Text(dialog, Dlg::kMass), "5.98e+24");
    EXPECT_EQ(Text(dialog, Dlg::kRadius), "6378000");
    EXPECT_EQ(Text(dialog, Dlg::kX), "149600000000");
    EXPECT_TRUE(Check(dialog, Dlg::kTrail)->isChecked());
    EXPECT_FALSE(Check(dialog, Dlg::kVolume)->isChecked());
    EXPECT_TRUE(Check(dialog, Dlg::kOmit)->isChecked());
    EXPECT_FALSE(Check(dialog, Dlg::kVisible)->isChecked());
    EXPECT_TRUE(Check(dialog, Dlg::kShowVelocity)->isChecked());
    EXPECT_EQ(SwatchColour(dialog), QColor(255, 0, 0));
}

// Every number that is not one, or whose value, SI value or absolute value is not finite, is
// refused with the one message; the dialog stays open on that field and the body is not
// touched.
TEST_F(CObjectPropertiesDlgTest, RefusesNumbersThatAreNotFiniteLocale) {
    constexpr double kHuge = 1.5e308;
    struct Case {
        const char* label;
        int field;
        const char* text;
        int combo = 0; // with unit, chosen before typing
        int unit = 0;
        bool hugeFrame = false; // a body at 1.5e308 m moving at 1.5e308 m/s is the frame
    };
    const std::vector<Case> cases = {
        {"inf", Dlg::kMass, "inf"},
        {"-inf", Dlg::kVy, "-inf"},
        {"nan", Dlg::kRadius, "nan"},
        {"beyond a double", Dlg::kX, "1e999"},
        {"letters", Dlg::kY, "abc"},
        {"empty", Dlg::kZ, ""},
        {"a decimal comma", Dlg::kVx, "1,5"},
        {"mass overflowing in kg", Dlg::kMass, "1e300", Dlg::kMassUnit, kSolarMasses},
        {"position overflowing in metres", Dlg::kZ, "1e300", Dlg::kPositionUnit, kAstronomicalUnits},
        {"radius overflowing in metres", Dlg::kRadius, "1e305", Dlg::kRadiusUnit, kAstronomicalUnits},
        {"position overflowing once the frame is added", Dlg::kX, "1e308", 0, 0, true},
        {"velocity overflowing once the frame is added", Dlg::kVz, "1e308", 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        m_sink.Clear();
        if (c.hugeFrame) {
            UseBodyFrame({kHuge, 0, 0}, {0, 0, kHuge});
            ASSERT_EQ(m_doc.GetFrameOrigin(), CVector3(kHuge, 0, 0));
        } else {
            m_doc.SetReferenceFrame(0, -1);
        }
        Dlg dialog(&m_doc);
        Show(dialog);
        if (c.combo != 0) {
            ChooseUnit(dialog, c.combo, c.unit);
        }
        Type(dialog, c.field, QString::fromLatin1(c.text));
        Click(dialog, Dlg::kOk);
        EXPECT_EQ(m_sink.Messages(), std::vector<std::string>{"Introduzca un número."});
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(QApplication::focusWidget(), Edit(dialog, c.field));
        EXPECT_EQ(Edit(dialog, c.field)->selectedText(), QString::fromLatin1(c.text));
        ExpectSameBody(dialog.GetBody(), CCelestialBody());
        CCelestialBody untouched;
        EXPECT_EQ(dialog.ApplyChangesTo(untouched), -1);
        ExpectSameBody(untouched, CCelestialBody());

        // Corrected, it goes through.
        m_sink.Clear();
        Type(dialog, c.field, QStringLiteral("-2.5"));
        Click(dialog, Dlg::kOk);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_TRUE(m_sink.Messages().empty());
    }
}

TEST_F(CObjectPropertiesDlgTest, TheFirstRefusedFieldInTheDialogsOrderTakesTheFocus) {
    Dlg dialog(&m_doc);
    Show(dialog);
    Type(dialog, Dlg::kVz, QStringLiteral("nan"));
    Type(dialog, Dlg::kX, QStringLiteral("x"));
    Type(dialog, Dlg::kMass, QStringLiteral("inf"));
    for (int expected : {Dlg::kMass, Dlg::kX, Dlg::kVz}) {
        Click(dialog, Dlg::kOk);
        ASSERT_EQ(QApplication::focusWidget(), Edit(dialog, expected)) << expected;
        Type(dialog, expected, QStringLiteral("3"));
    }
    Click(dialog, Dlg::kOk);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(m_sink.Messages().size(), 3u);
}

// Files hold negative masses and radii, so the dialog takes them too; names are cut at 49
// characters, never inside one.
TEST_F(CObjectPropertiesDlgTest, TakesNegativeMassesAndRadiiAndCutsLongNames) {
    Dlg dialog(&m_doc);
    Show(dialog);
    Type(dialog, Dlg::kMass, QStringLiteral("-5"));
    Type(dialog, Dlg::kRadius, QStringLiteral("-2"));
    const QString name = QString(10, QChar(0x00F1)) + QStringLiteral("abcdefghijklmnopqrstuvwxyz") +
                         QString::fromUcs4(U"\U0001F30D\U0001F30D\U0001F30D\U0001F30D") +
                         QStringLiteral("0123456789");
    ASSERT_GT(name.toUcs4().size(), 49);
    // QTest types ASCII only; these characters come in as an input method would put them.
    Type(dialog, Dlg::kName, QString());
    Edit(dialog, Dlg::kName)->insert(name);
    Click(dialog, Dlg::kOk);
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetBody().GetMass(), -5.0);
    EXPECT_EQ(dialog.GetBody().GetRadius(), -2.0);
    const QString stored = QString::fromUtf8(dialog.GetBody().GetNameText());
    EXPECT_EQ(stored.toUcs4().size(), 49);
    EXPECT_TRUE(name.startsWith(stored));
    EXPECT_TRUE(m_sink.Messages().empty());
}

TEST_F(CObjectPropertiesDlgTest, CancelAndEscapeApplyNothing) {
    const int id = Insert("Tierra", {kAu, 0, 0}, {0, 0, 2.98e4}, 5.98e24);
    const CCelestialBody before = Stored(id);
    struct Case {
        const char* label;
        std::function<void(Dlg&)> close;
    };
    const std::vector<Case> cases = {
        {"Cancel", [](Dlg& d) { Click(d, Dlg::kCancel); }},
        {"Escape", [](Dlg& d) { QTest::keyClick(Edit(d, Dlg::kMass), Qt::Key_Escape); }},
        {"the close box", [](Dlg& d) { d.close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CCelestialBody out;
        out.SetName("sin tocar");
        const int result = RunModal([&] { return Dlg::ModifyBodyById(m_doc, id, nullptr, out); },
                                    [&](Dlg& d) {
                                        Type(d, Dlg::kName, QStringLiteral("Marte"));
                                        Type(d, Dlg::kMass, QStringLiteral("nan"));
                                        ChooseUnit(d, Dlg::kPositionUnit, kAstronomicalUnits);
                                        Type(d, Dlg::kX, QStringLiteral("7"));
                                        Check(d, Dlg::kTrail)->click();
                                        c.close(d);
                                    });
        EXPECT_EQ(result, 0);
        EXPECT_STREQ(out.GetNameText(), "sin tocar");
        ExpectSameBody(Stored(id), before);
        EXPECT_TRUE(m_sink.Messages().empty());
    }
    // A new body cancelled hands nothing over.
    CCelestialBody out;
    out.SetName("sin tocar");
    EXPECT_EQ(RunModal([&] { return Dlg::InsertNewBody(m_doc, nullptr, out); },
                       [](Dlg& d) { Click(d, Dlg::kCancel); }),
              0);
    EXPECT_STREQ(out.GetNameText(), "sin tocar");
    EXPECT_EQ(m_doc.GetBodyCount(), 1);
}

// During a run the body and the frame move on while the dialog is open: OK writes only what
// the user changed, onto the body as it is at OK, with the frame as it is then.
TEST_F(CObjectPropertiesDlgTest, OkAppliesOnlyTheChangedFieldsOntoTheBodyAsItIsAtOk) {
    struct Case {
        const char* label;
        std::function<void(Dlg&)> act;
        std::function<void(CCelestialBody&)> expect; // from the body at OK
    };
    const CVector3 sunAtOk(2.0e9, 0, -1.0e9);
    const CVector3 sunVelocityAtOk(5, 0, 7);
    const std::vector<Case> cases = {
        {"nothing changed, a unit switched",
         [](Dlg& d) { ChooseUnit(d, Dlg::kPositionUnit, kAstronomicalUnits); }, [](CCelestialBody&) {}},
        {"x and vz typed",
         [](Dlg& d) {
             ChooseUnit(d, Dlg::kPositionUnit, kAstronomicalUnits);
             Type(d, Dlg::kX, QStringLiteral("1.5"));
             Type(d, Dlg::kVz, QStringLiteral("100"));
         },
         [&](CCelestialBody& b) {
             CVector3 p = b.GetPosition();
             p.SetX(1.5 * kAu + sunAtOk.GetX());
             b.SetPosition(p);
             CVector3 v = b.GetVelocity();
             v.SetZ(100 + sunVelocityAtOk.GetZ());
             b.SetVelocity(v);
         }},
        {"name, mass and options",
         [](Dlg& d) {
             Type(d, Dlg::kName, QStringLiteral("Gaia"));
             ChooseUnit(d, Dlg::kMassUnit, 1); // "Tierra"
             Type(d, Dlg::kMass, QStringLiteral("2"));
             Check(d, Dlg::kVisible)->click();
             Check(d, Dlg::kVolume)->click();
         },
         [](CCelestialBody& b) {
             b.SetName("Gaia");
             b.SetMass(2 * 5.98e24);
             b.SetVelocity(b.GetVelocity()); // the kinetic energy follows the new mass
             b.SetVisible(0);
             b.SetVolume(1);
         }},
        {"a number typed back as it was shown changes nothing",
         [](Dlg& d) { Type(d, Dlg::kRadius, Edit(d, Dlg::kRadius)->text()); }, [](CCelestialBody&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(0, m_doc.ResetScenario());
        const int sun = Insert("Sol", {0, 0, 0}, {0, 0, 0}, 1.989e30);
        const int earth = Insert("Tierra", {kAu, 0, 0}, {0, 0, 2.98e4}, 5.98e24);
        m_doc.SetReferenceFrame(2, sun);
        CCelestialBody atOk;
        CCelestialBody out;
        const int result = RunModal([&] { return Dlg::ModifyBodyById(m_doc, earth, nullptr, out); },
                                    [&](Dlg& d) {
                                        c.act(d);
                                        // The run goes on meanwhile: both bodies move.
                                        CCelestialBody moved = Stored(earth);
                                        moved.SetPosition(1.0e11, 3.0e8, 1.1e11);
                                        moved.SetVelocity(-2.0e4, 10, 2.0e4);
                                        m_doc.ModifyBody(moved);
                                        CCelestialBody sunMoved = Stored(sun);
                                        sunMoved.SetPosition(sunAtOk);
                                        sunMoved.SetVelocity(sunVelocityAtOk);
                                        m_doc.ModifyBody(sunMoved);
                                        m_doc.GetSimulation().RecomputeFrame(nullptr);
                                        atOk = Stored(earth);
                                        Click(d, Dlg::kOk);
                                    });
        ASSERT_EQ(result, 1);
        CCelestialBody expected = atOk;
        c.expect(expected);
        ExpectSameBody(out, expected);
        EXPECT_TRUE(m_sink.Messages().empty());
    }
}

// The same with a real run on its own threads: the dialog opens, reads and hands back copies
// while the compute thread moves the body on.
TEST_F(CObjectPropertiesDlgTest, ModifyingDuringARunTakesTheBodyAsItIsAtOk) {
    // From the absolute origin, where a dialog that wrote back what it opened with would hand
    // over the very position and velocity of its opening.
    Insert("Sol", {0, 0, 0}, {0, 0, 0}, 1.989e30);
    const int earth = Insert("Tierra", {kAu, 0, 0}, {0, 0, 2.98e4}, 5.98e24);
    CSimulation& engine = m_doc.GetSimulation();
    CStateBuffer& buffer = m_doc.GetStateBuffer();
    std::thread display([&] {
        CBodyList state;
        while (buffer.Get(state) == 0 && state.GetTime() >= 0.0) {
        }
    });
    std::thread compute([&] { engine.Run(buffer); });
    // Waits (within a guard against a broken engine) until the run has gone past time.
    auto runPast = [&](double time) {
        for (int i = 0; i < 10000 && engine.GetSimulatedTime() <= time; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return engine.GetSimulatedTime() > time;
    };
    ASSERT_TRUE(runPast(0.0));

    CCelestialBody atOpen;
    CCelestialBody out;
    const int result = RunModal([&] { return Dlg::ModifyBodyById(m_doc, earth, nullptr, out); },
                                [&](Dlg& d) {
                                    atOpen = d.GetBody();             // the copy the dialog opened on
                                    ChooseUnit(d, Dlg::kMassUnit, 1); // "Tierra"
                                    Type(d, Dlg::kMass, QStringLiteral("2"));
                                    EXPECT_TRUE(runPast(engine.GetSimulatedTime()));
                                    Click(d, Dlg::kOk);
                                });
    EXPECT_EQ(m_doc.ModifyBody(out), 0);
    engine.RequestPause();
    compute.join();
    buffer.Abort(); // the display may still wait for a state that no step will put
    display.join();
    buffer.ClearAbort();

    ASSERT_EQ(result, 1);
    EXPECT_EQ(out.GetMass(), 2 * 5.98e24);
    EXPECT_STREQ(out.GetNameText(), "Tierra");
    // The position and velocity of the moment of OK, not of the dialog's opening.
    EXPECT_NE(out.GetPosition(), atOpen.GetPosition());
    EXPECT_NE(out.GetVelocity(), atOpen.GetVelocity());
    EXPECT_EQ(Stored(earth).GetMass(), 2 * 5.98e24);
    EXPECT_TRUE(m_sink.Messages().empty());
}

TEST_F(CObjectPropertiesDlgTest, ModifyingABodyThatIsGoneGivesNothing) {
    const int id = Insert("Luna", {1, 2, 3}, {0, 0, 0});
    CCelestialBody out;
    EXPECT_EQ(Dlg::ModifyBodyById(m_doc, id + 1, nullptr, out), -1);
    // Deleted while the dialog is open.
    EXPECT_EQ(RunModal([&] { return Dlg::ModifyBodyById(m_doc, id, nullptr, out); },
                       [&](Dlg& d) {
                           EXPECT_EQ(0, m_doc.DeleteBody(id));
                           Click(d, Dlg::kOk);
                       }),
              -1);
}

// "..." opens the colour dialog on the body's colour; its choice becomes the swatch and the body's.
TEST_F(CObjectPropertiesDlgTest, TheColourButtonStartsFromTheBodysColour) {
    struct Case {
        const char* label;
        bool accept;
        int colour; // 0x00BBGGRR after the colour dialog
    };
    const std::vector<Case> cases = {
        {"chosen", true, 0xFF8000}, // red 0, green 128, blue 255
        {"cancelled", false, 0x0000FF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CCelestialBody body;
        body.SetColour(0x0000FF);
        body.SetId(7);
        Dlg dialog(&m_doc);
        dialog.SetBody(body);
        Show(dialog);
        QColor initial;
        bool opened = false;
        QTimer::singleShot(0, [&] {
            auto* colours = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
            if (!colours) {
                return;
            }
            opened = true;
            initial = colours->currentColor();
            if (c.accept) {
                colours->setCurrentColor(QColor(0, 128, 255));
                colours->accept();
            } else {
                colours->reject();
            }
        });
        Click(dialog, Dlg::kColourButton);
        ASSERT_TRUE(opened);
        EXPECT_EQ(initial, QColor(255, 0, 0)) << "the body's red, not black";
        EXPECT_EQ(dialog.GetColour(), c.colour);
        EXPECT_EQ(SwatchColour(dialog), QColor(c.colour & 0xFF, (c.colour >> 8) & 0xFF, c.colour >> 16));
        Click(dialog, Dlg::kOk);
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.GetBody().GetColour(), c.colour);
    }
}

} // namespace
