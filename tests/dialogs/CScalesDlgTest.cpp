// The scales panel on real widgets, with a stand-in for the main frame that answers its
// notifications the way the frame does: item 1 hides the panel, applies unless it was
// cancelled and deletes it later; item 1077 applies and leaves it open.
#include "dialogs/CScalesDlg.h"

#include "document/CRuvo01Doc.h"
#include "support/DocumentScales.h"
#include "support/Measures.h"
#include "support/RecordingSink.h"
#include "support_ui/TypeInto.h"
#include "support_ui/WholeText.h"
#include "widgets/CDialogUnits.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Dlg = CScalesDlg;

class CScalesDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_frame = std::make_unique<QWidget>();
        m_frame->resize(300, 200);
        m_frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_frame.get()));
    }
    void TearDown() override {
        delete m_panel.data();
        m_frame.reset();
    }

    // "Ver Escalas": the panel filled from the document, then shown.
    void Open() {
        m_panel = new CScalesDlg(m_frame.get());
        QObject::connect(m_panel.data(), &CScalesDlg::notify, m_frame.get(),
                         [this](int item) { OnNotify(item); });
        m_panel->SetSpaceMeasure(m_doc.GetDistanceScale());
        m_panel->SetVelocityMeasure(m_doc.GetVelocityScale());
        m_panel->SetTimeMeasure(m_doc.GetTimeDisplayUnit());
        ASSERT_EQ(m_panel->CreateModeless(), 0);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_panel.data()));
        // The panel becomes the active window for Qt alone: asking the X server for the input
        // focus would race with the other test processes sharing it.
        QApplication::setActiveWindow(m_panel.data());
        ASSERT_EQ(QApplication::activeWindow(), m_panel.data());
    }

    void OnNotify(int item) {
        m_items.push_back(item);
        if (item == Dlg::kItemClose) {
            m_panel->hide();
            if (!m_panel->IsCancelled()) {
                Apply();
            }
            m_panel->deleteLater();
        } else if (item == Dlg::kItemApply) {
            Apply();
        }
    }
    // Only what the user changed, as the frame applies it.
    void Apply() {
        CDistanceMeasure space;
        CVelocityMeasure velocity;
        CTimeMeasure time;
        m_panel->CopySpaceMeasure(space);
        m_panel->CopyVelocityMeasure(velocity);
        m_panel->CopyTimeMeasure(time);
        if (m_panel->IsSpaceChanged()) {
            EXPECT_EQ(0, m_doc.SetDistanceScale(space));
        }
        if (m_panel->IsVelocityChanged()) {
            EXPECT_EQ(0, m_doc.SetVelocityScale(velocity));
        }
        if (m_panel->IsTimeChanged()) {
            EXPECT_EQ(0, m_doc.SetTimeDisplayUnit(time));
        }
    }
    // The document's scales changed while the panel is shown, as the frame tells it.
    void Follow() {
        m_panel->FollowSpaceMeasure(m_doc.GetDistanceScale());
        m_panel->FollowVelocityMeasure(m_doc.GetVelocityScale());
        m_panel->FollowTimeMeasure(m_doc.GetTimeDisplayUnit());
    }
    static CDistanceMeasure Space(int unit, double value) { return MeasureIn<CDistanceMeasure>(unit, value); }
    static CVelocityMeasure Velocity(int unit, double value) {
        return MeasureIn<CVelocityMeasure>(unit, value);
    }

    QLineEdit* Edit(int id) const { return m_panel->findChild<QLineEdit*>(CDialogUnits::ControlName(id)); }
    QComboBox* Combo(int id) const { return m_panel->findChild<QComboBox*>(CDialogUnits::ControlName(id)); }
    QPushButton* Button(int id) const {
        return m_panel->findChild<QPushButton*>(CDialogUnits::ControlName(id));
    }
    std::string EditText(int id) const { return Edit(id)->text().toStdString(); }

    // Types text into an edit as the user does: click into it, erase what is there, type.
    void Type(int id, const QString& text) { TypeInto(Edit(id), text); }
    void Click(int id) { QTest::mouseClick(Button(id), Qt::LeftButton); }
    // Lets the deferred deletion of a closed panel happen.
    void Settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void ExpectDocument(const Scales& expected) const { ExpectScales(m_doc, expected); }

    static constexpr Scales kNewDocument = {0.005, 4, 1.5, 7, 1.0, 2};

    RecordingSink m_sink;
    CRuvo01Doc m_doc;
    std::unique_ptr<QWidget> m_frame;
    QPointer<CScalesDlg> m_panel;
    std::vector<int> m_items;
};

TEST_F(CScalesDlgTest, OpensWithTheDocumentsCurrentScales) {
    struct Case {
        const char* label;
        std::function<void(CRuvo01Doc&)> prepare;
        const char* texts[3]; // time, space, velocity
        const char* units[3];
    };
    const std::vector<Case> cases = {
        {"a new document", [](CRuvo01Doc&) {}, {"1", "0.005", "1.5"}, {"hora", "UA", "Mil.Km./h"}},
        {"the engine's own defaults",
         [](CRuvo01Doc& doc) {
             CDistanceMeasure space;
             space.SetUnit(CDistanceMeasure::kKilometres);
             space.SetValue(100.0);
             EXPECT_EQ(0, doc.SetDistanceScale(space));
             CVelocityMeasure velocity;
             velocity.SetUnit(CVelocityMeasure::kKmPerSecond);
             velocity.SetValue(1.0);
             EXPECT_EQ(0, doc.SetVelocityScale(velocity));
         },
         {"1", "100", "1"},
         {"hora", "km", "Km/s"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        c.prepare(m_doc);
        Open();
        EXPECT_EQ(m_panel->windowTitle(), QStringLiteral("Escalas"));
        EXPECT_FALSE(m_panel->isModal());
        EXPECT_TRUE(m_panel->isVisible());
        EXPECT_EQ(EditText(Dlg::kTimeValue), c.texts[0]);
        EXPECT_EQ(EditText(Dlg::kSpaceValue), c.texts[1]);
        EXPECT_EQ(EditText(Dlg::kVelocityValue), c.texts[2]);
        EXPECT_EQ(Combo(Dlg::kTimeUnit)->currentText().toStdString(), c.units[0]);
        EXPECT_EQ(Combo(Dlg::kSpaceUnit)->currentText().toStdString(), c.units[1]);
        EXPECT_EQ(Combo(Dlg::kVelocityUnit)->currentText().toStdString(), c.units[2]);
        EXPECT_EQ(Combo(Dlg::kTimeUnit)->count(), 5);
        EXPECT_EQ(Combo(Dlg::kSpaceUnit)->count(), 5);
        EXPECT_EQ(Combo(Dlg::kVelocityUnit)->count(), 20);
        delete m_panel.data();
    }
    EXPECT_TRUE(m_items.empty());
}

TEST_F(CScalesDlgTest, ShowingTheSamePanelAgainListsEveryUnitOnce) {
    Open();
    m_panel->hide();
    m_panel->SetSpaceMeasure(m_doc.GetDistanceScale());
    m_panel->SetVelocityMeasure(m_doc.GetVelocityScale());
    m_panel->SetTimeMeasure(m_doc.GetTimeDisplayUnit());
    ASSERT_EQ(m_panel->CreateModeless(), 0);
    EXPECT_EQ(Combo(Dlg::kSpaceUnit)->count(), 5);
    EXPECT_EQ(Combo(Dlg::kVelocityUnit)->count(), 20);
    EXPECT_EQ(Combo(Dlg::kTimeUnit)->count(), 5);
    EXPECT_EQ(Combo(Dlg::kSpaceUnit)->currentText(), QStringLiteral("UA"));
}

// A unit box's template rectangle holds its open list; closed, the box keeps its own height.
TEST_F(CScalesDlgTest, UnitBoxesKeepTheirNaturalHeight) {
    Open();
    const CDialogUnits units(m_panel->font());
    // As tall as the template; wider, for number fields that hold any number whole.
    EXPECT_EQ(m_panel->height(), units.Y(60));
    EXPECT_GT(m_panel->width(), units.X(140));
    for (int id : {Dlg::kSpaceUnit, Dlg::kVelocityUnit, Dlg::kTimeUnit}) {
        QComboBox* box = Combo(id);
        EXPECT_EQ(box->height(), box->sizeHint().height()) << "box " << id;
        EXPECT_EQ(box->width(), units.X(78 + 54) - units.X(78)) << "box " << id;
        EXPECT_EQ(box->x(), Combo(Dlg::kTimeUnit)->x()) << "the boxes stay in one column";
    }
    EXPECT_EQ(Combo(Dlg::kSpaceUnit)->y(), Edit(Dlg::kSpaceValue)->y()) << "row 'Espacio' starts at 16";
    EXPECT_EQ(Button(Dlg::kOk)->geometry(), units.Rect(0, 44, 30, 13));
    EXPECT_EQ(Button(Dlg::kApply)->y(), units.Rect(80, 44, 30, 13).y());
    EXPECT_EQ(Button(Dlg::kApply)->height(), units.Rect(80, 44, 30, 13).height());
}

// Each number field shows its whole text with the longest numbers it can be given, whether it
// has the focus or not.
TEST_F(CScalesDlgTest, EveryNumberShowsWhole) {
    struct Case {
        const char* label;
        int row; // 0 time, 1 space, 2 velocity
        int unit;
        double value;
        const char* text;
    };
    const std::vector<Case> cases = {
        {"26180000 km", 1, 1, 26180000.0, "26180000"},
        {"an hour in days", 0, 3, 1.0 / 24.0, "0.0416666666666667"},
        {"1.5 Mil.Km./h in m/s", 2, 0, 1.5e6 / 3600.0, "416.666666666667"},
        {"fifteen digits", 1, 0, 123456789012345.0, "123456789012345"},
        {"fifteen digits after four zeros", 0, 0, 0.000123456789012345, "0.000123456789012345"},
        {"a tiny scale", 1, 4, 8.88888888888888e-308, "8.88888888888888e-308"},
        {"the largest double", 2, 0, 1.7976931348623157e308, "1.79769313486232e+308"},
    };
    const int edits[] = {Dlg::kTimeValue, Dlg::kSpaceValue, Dlg::kVelocityValue};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.row == 0) {
            CTimeMeasure time;
            time.SetUnit(c.unit);
            time.SetValue(c.value);
            EXPECT_EQ(0, m_doc.SetTimeDisplayUnit(time));
        } else if (c.row == 1) {
            CDistanceMeasure space;
            space.SetUnit(c.unit);
            space.SetValue(c.value);
            EXPECT_EQ(0, m_doc.SetDistanceScale(space));
        } else {
            CVelocityMeasure velocity;
            velocity.SetUnit(c.unit);
            velocity.SetValue(c.value);
            EXPECT_EQ(0, m_doc.SetVelocityScale(velocity));
        }
        Open();
        QLineEdit* edit = Edit(edits[c.row]);
        ASSERT_EQ(EditText(edits[c.row]), c.text);
        for (bool focused : {false, true}) {
            SCOPED_TRACE(focused ? "with the focus" : "without the focus");
            if (focused) {
                edit->setFocus();
            } else {
                Button(Dlg::kApply)->setFocus();
            }
            EXPECT_EQ(wholetext::LineEditFits(edit), "");
        }
        const std::vector<std::string> faults = wholetext::Faults(m_panel.data());
        EXPECT_TRUE(faults.empty()) << faults.front();
        delete m_panel.data();
    }
}

TEST_F(CScalesDlgTest, UnitChangeConvertsTheNumberAndAplicarAppliesIt) {
    Open();
    Combo(Dlg::kSpaceUnit)->setCurrentIndex(1); // km
    EXPECT_EQ(EditText(Dlg::kSpaceValue), "748000");
    Combo(Dlg::kVelocityUnit)->setCurrentIndex(1); // Km/s
    EXPECT_EQ(EditText(Dlg::kVelocityValue), "4.16666666666667");
    Combo(Dlg::kTimeUnit)->setCurrentIndex(1); // min
    EXPECT_EQ(EditText(Dlg::kTimeValue), "60");
    EXPECT_TRUE(m_items.empty()) << "a unit change alone applies nothing";

    Click(Dlg::kApply);
    EXPECT_EQ(m_items, std::vector<int>{Dlg::kItemApply});
    EXPECT_TRUE(m_panel->isVisible());
    const CDistanceMeasure space = m_doc.GetDistanceScale();
    EXPECT_EQ(space.GetUnit(), 1);
    EXPECT_DOUBLE_EQ(space.GetValue(), 748000.0);
    EXPECT_DOUBLE_EQ(space.GetValueSI(), 7.48e8);
    const CVelocityMeasure velocity = m_doc.GetVelocityScale();
    EXPECT_EQ(velocity.GetUnit(), 1);
    // Every digit survives the round through the edit, not only the fifteen it shows.
    EXPECT_DOUBLE_EQ(velocity.GetValueSI(), 1.5e7 / 3600.0);
    const CTimeMeasure time = m_doc.GetTimeDisplayUnit();
    EXPECT_EQ(time.GetUnit(), 1);
    EXPECT_DOUBLE_EQ(time.GetValue(), 60.0);
    EXPECT_TRUE(m_sink.Messages().empty());
}

TEST_F(CScalesDlgTest, KilometresToMetresShowsTheSameHundredKilometres) {
    CDistanceMeasure space;
    space.SetUnit(CDistanceMeasure::kKilometres);
    space.SetValue(100.0);
    EXPECT_EQ(0, m_doc.SetDistanceScale(space));
    Open();
    Combo(Dlg::kSpaceUnit)->setCurrentIndex(0);
    EXPECT_EQ(EditText(Dlg::kSpaceValue), "100000");
    Click(Dlg::kApply);
    EXPECT_EQ(m_doc.GetDistanceScale().GetUnit(), 0);
    EXPECT_DOUBLE_EQ(m_doc.GetDistanceScale().GetValue(), 100000.0);
}

// The click on "Aplicar" takes the focus from the edit, which hands the typed number to its
// measure before the owner reads it.
TEST_F(CScalesDlgTest, TypedValueThenAplicar) {
    Open();
    Type(Dlg::kSpaceValue, QStringLiteral("50"));
    CDistanceMeasure seen;
    QObject::connect(m_panel.data(), &CScalesDlg::notify, m_frame.get(),
                     [&](int) { m_panel->CopySpaceMeasure(seen); });
    Click(Dlg::kApply);
    EXPECT_FALSE(Edit(Dlg::kSpaceValue)->hasFocus());
    EXPECT_DOUBLE_EQ(seen.GetValue(), 50.0);
    EXPECT_EQ(seen.GetUnit(), 4);
    EXPECT_DOUBLE_EQ(m_doc.GetDistanceScale().GetValue(), 50.0);
    EXPECT_EQ(m_doc.GetDistanceScale().GetUnit(), 4);
    EXPECT_TRUE(m_panel->isVisible());
}

TEST_F(CScalesDlgTest, LeavingAnEditHandsItsNumberToTheMeasure) {
    Open();
    Type(Dlg::kVelocityValue, QStringLiteral("  2.5e1 "));
    QTest::mouseClick(Edit(Dlg::kTimeValue), Qt::LeftButton);
    CVelocityMeasure velocity;
    m_panel->CopyVelocityMeasure(velocity);
    EXPECT_DOUBLE_EQ(velocity.GetValue(), 25.0);
    EXPECT_EQ(velocity.GetUnit(), 7);
    ExpectDocument(kNewDocument); // nothing applied yet
}

TEST_F(CScalesDlgTest, OkAppliesAndCloses) {
    struct Case {
        const char* label;
        std::function<void()> confirm;
    };
    const std::vector<Case> cases = {
        {"click on OK", [this] { Click(Dlg::kOk); }},
        {"Return in the edit", [this] { QTest::keyClick(Edit(Dlg::kSpaceValue), Qt::Key_Return); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        m_items.clear();
        // Back to a new document's scales, which the last case changed: each confirmation has
        // to apply the panel's values itself.
        ASSERT_EQ(0, m_doc.SetDistanceScale(Space(kNewDocument.spaceUnit, kNewDocument.space)));
        ASSERT_EQ(
            0, m_doc.SetTimeDisplayUnit(MeasureIn<CTimeMeasure>(kNewDocument.timeUnit, kNewDocument.time)));
        ExpectDocument(kNewDocument);
        Open();
        Combo(Dlg::kTimeUnit)->setCurrentIndex(3); // dia
        Type(Dlg::kSpaceValue, QStringLiteral("0.01"));
        c.confirm();
        EXPECT_EQ(m_items, std::vector<int>{Dlg::kItemClose});
        ASSERT_FALSE(m_panel.isNull());
        EXPECT_FALSE(m_panel->IsCancelled());
        EXPECT_FALSE(m_panel->isVisible());
        Settle();
        EXPECT_TRUE(m_panel.isNull()) << "the owner deletes it later";
        EXPECT_DOUBLE_EQ(m_doc.GetDistanceScale().GetValue(), 0.01);
        EXPECT_EQ(m_doc.GetTimeDisplayUnit().GetUnit(), 3);
        EXPECT_NEAR(m_doc.GetTimeDisplayUnit().GetValue(), 1.0 / 24.0, 1e-15);
    }
}

TEST_F(CScalesDlgTest, CancelEscapeAndTheCloseBoxCloseWithoutApplying) {
    struct Case {
        const char* label;
        std::function<void()> close;
    };
    const std::vector<Case> cases = {
        {"Cancel", [this] { Click(Dlg::kCancel); }},
        {"Escape", [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }},
        {"close box", [this] { m_panel->close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        m_items.clear();
        Open();
        Type(Dlg::kSpaceValue, QStringLiteral("0.02")); // typed and left: the measure holds it
        Combo(Dlg::kVelocityUnit)->setCurrentIndex(0);  // converted
        Type(Dlg::kTimeValue, QStringLiteral("7"));     // typed, still in the edit
        c.close();
        EXPECT_EQ(m_items, std::vector<int>{Dlg::kItemClose});
        ASSERT_FALSE(m_panel.isNull());
        EXPECT_TRUE(m_panel->IsCancelled());
        EXPECT_FALSE(m_panel->isVisible());
        // What an owner reads now is what stands, so even one that applied would change nothing.
        CDistanceMeasure space;
        m_panel->CopySpaceMeasure(space);
        EXPECT_DOUBLE_EQ(space.GetValue(), 0.005);
        CVelocityMeasure velocity;
        m_panel->CopyVelocityMeasure(velocity);
        EXPECT_EQ(velocity.GetUnit(), 7);
        Settle();
        EXPECT_TRUE(m_panel.isNull());
        ExpectDocument(kNewDocument);
        EXPECT_TRUE(m_sink.Messages().empty());
    }
}

TEST_F(CScalesDlgTest, CancelAfterAplicarKeepsWhatWasApplied) {
    Open();
    Type(Dlg::kSpaceValue, QStringLiteral("0.02"));
    Click(Dlg::kApply);
    Type(Dlg::kSpaceValue, QStringLiteral("0.03"));
    QTest::mouseClick(Edit(Dlg::kTimeValue), Qt::LeftButton);
    Click(Dlg::kCancel);
    EXPECT_EQ(m_items, (std::vector<int>{Dlg::kItemApply, Dlg::kItemClose}));
    EXPECT_DOUBLE_EQ(m_doc.GetDistanceScale().GetValue(), 0.02);
    CDistanceMeasure space;
    m_panel->CopySpaceMeasure(space);
    EXPECT_DOUBLE_EQ(space.GetValue(), 0.02);
}

// While shown, the panel shows the document's scales as they change, except in a row the user
// has changed; only those rows are applied, so OK never writes an older value back.
TEST_F(CScalesDlgTest, RowsTheUserLeftAloneFollowTheDocument) {
    Open();
    Type(Dlg::kVelocityValue, QStringLiteral("3"));
    QTest::mouseClick(Edit(Dlg::kTimeValue), Qt::LeftButton); // left: the measure holds 3
    EXPECT_FALSE(m_panel->IsSpaceChanged());
    EXPECT_TRUE(m_panel->IsVelocityChanged());
    EXPECT_FALSE(m_panel->IsTimeChanged());

    // A zoom and a velocity scale from elsewhere, in other units.
    EXPECT_EQ(0, m_doc.SetDistanceScale(Space(1, 600000.0)));
    EXPECT_EQ(0, m_doc.SetVelocityScale(Velocity(1, 9.0)));
    Follow();
    EXPECT_EQ(EditText(Dlg::kSpaceValue), "600000");
    EXPECT_EQ(Combo(Dlg::kSpaceUnit)->currentText(), QStringLiteral("km"));
    EXPECT_EQ(EditText(Dlg::kVelocityValue), "3") << "the user's number stays";
    EXPECT_EQ(Combo(Dlg::kVelocityUnit)->currentText(), QStringLiteral("Mil.Km./h"));
    EXPECT_FALSE(m_panel->IsSpaceChanged()) << "following is not the user's change";

    Click(Dlg::kOk);
    ASSERT_EQ(m_items, std::vector<int>{Dlg::kItemClose});
    ExpectDocument({600000.0, 1, 3.0, 7, 1.0, 2});
    EXPECT_TRUE(m_sink.Messages().empty());
}

// Choosing a unit is a change too; after "Aplicar" every row follows the document again.
TEST_F(CScalesDlgTest, AfterAplicarEveryRowFollowsAgain) {
    Open();
    Combo(Dlg::kSpaceUnit)->setCurrentIndex(1); // km: 748000
    EXPECT_TRUE(m_panel->IsSpaceChanged());
    EXPECT_EQ(0, m_doc.SetDistanceScale(Space(4, 0.004)));
    Follow();
    EXPECT_EQ(EditText(Dlg::kSpaceValue), "748000");
    Click(Dlg::kApply);
    ExpectDocument({748000.0, 1, 1.5, 7, 1.0, 2});
    EXPECT_FALSE(m_panel->IsSpaceChanged());

    EXPECT_EQ(0, m_doc.SetDistanceScale(Space(1, 500000.0)));
    Follow();
    EXPECT_EQ(EditText(Dlg::kSpaceValue), "500000");
    // Cancel now hands back what stands, the document's scales.
    Click(Dlg::kCancel);
    CDistanceMeasure space;
    m_panel->CopySpaceMeasure(space);
    EXPECT_EQ(space.GetValue(), 500000.0);
    EXPECT_EQ(space.GetUnit(), 1);
    ExpectDocument({500000.0, 1, 1.5, 7, 1.0, 2});
}

// Only numbers whose value in SI is finite and above zero are taken; any other text is refused
// by OK and "Aplicar" with a message, the panel stays open and the measure keeps its value.
// Anything that is not a finite number in SI is "not a number"; zero, below zero or too close
// to zero to be told from it is "not above zero".
TEST_F(CScalesDlgTest, RefusedValues) {
    const std::string notPositive = "Introduzca un número mayor que cero.";
    const std::string notANumber = "Introduzca un número.";
    struct Case {
        const char* text;
        int edit;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"0", Dlg::kSpaceValue, notPositive},      {"-0.005", Dlg::kSpaceValue, notPositive},
        {"0", Dlg::kTimeValue, notPositive},       {"1e-400", Dlg::kVelocityValue, notPositive},
        {"4e-320", Dlg::kSpaceValue, notPositive}, // a denormal
        {"inf", Dlg::kSpaceValue, notANumber},     {"-inf", Dlg::kTimeValue, notANumber},
        {"nan", Dlg::kVelocityValue, notANumber},  {"1e400", Dlg::kVelocityValue, notANumber},
        {"1e999", Dlg::kSpaceValue, notANumber},   {"-1e999", Dlg::kSpaceValue, notANumber},
        {"1e300", Dlg::kSpaceValue, notANumber}, // a double, but not in metres: the unit is "UA"
        {"1e306", Dlg::kTimeValue, notANumber},  // hours
        {"abc", Dlg::kSpaceValue, notANumber},     {"", Dlg::kVelocityValue, notANumber},
        {"0,5", Dlg::kSpaceValue, notANumber},     {"2 km", Dlg::kTimeValue, notANumber},
    };
    for (int button : {Dlg::kOk, Dlg::kApply}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string("\"") + c.text + "\" in " + std::to_string(c.edit) + ", button " +
                         std::to_string(button));
            m_items.clear();
            m_sink.Clear();
            Open();
            Type(c.edit, QString::fromUtf8(c.text));
            // Leaving the edit for another one says nothing yet and changes no measure.
            QTest::mouseClick(Edit(c.edit == Dlg::kTimeValue ? Dlg::kSpaceValue : Dlg::kTimeValue),
                              Qt::LeftButton);
            EXPECT_TRUE(m_sink.Messages().empty());
            Click(button);
            EXPECT_EQ(m_sink.Messages(), std::vector<std::string>{c.message});
            EXPECT_TRUE(m_items.empty()) << "refused: the owner hears nothing";
            EXPECT_TRUE(m_panel->isVisible());
            EXPECT_EQ(EditText(c.edit), c.text) << "the text stays for the user to correct";
            EXPECT_TRUE(Edit(c.edit)->hasFocus());
            CDistanceMeasure space;
            m_panel->CopySpaceMeasure(space);
            CVelocityMeasure velocity;
            m_panel->CopyVelocityMeasure(velocity);
            CTimeMeasure time;
            m_panel->CopyTimeMeasure(time);
            EXPECT_DOUBLE_EQ(space.GetValue(), 0.005);
            EXPECT_DOUBLE_EQ(velocity.GetValue(), 1.5);
            EXPECT_DOUBLE_EQ(time.GetValue(), 1.0);
            ExpectDocument(kNewDocument);

            // Corrected, the same button goes through.
            Type(c.edit, QStringLiteral("2"));
            Click(button);
            EXPECT_EQ(m_items, std::vector<int>{button == Dlg::kOk ? Dlg::kItemClose : Dlg::kItemApply});
            EXPECT_EQ(m_sink.Messages().size(), 1u);
            delete m_panel.data();
            m_doc.OnNewDocument();
            EXPECT_EQ(0, m_doc.SetTimeDisplayUnit(m_doc.GetTimeStep()));
        }
    }
}

TEST_F(CScalesDlgTest, APanelBeingDestroyedRunsNoHandlerOfItsFields) {
    // A typed number still sits in the focused field when the panel goes: QDialog hides it on
    // its way out, the field loses the focus and says its editing is finished. The panel is half
    // destroyed by then, so none of its handlers may still be listening (the sanitizer pass
    // reports the call as undefined behaviour).
    for (const bool ownerGoes : {false, true}) {
        SCOPED_TRACE(ownerGoes ? "the owner goes, and the panel with it" : "the panel goes");
        Open();
        Type(Dlg::kSpaceValue, QStringLiteral("50"));
        QLineEdit* edit = Edit(Dlg::kSpaceValue);
        QObject* panel = m_panel.data();
        bool finished = false;
        bool panelListening = false;
        // Connected after the panel's own handler, which has therefore run by now if it is there.
        QObject::connect(edit, &QLineEdit::editingFinished, [&] {
            finished = true;
            panelListening = QObject::disconnect(edit, &QLineEdit::editingFinished, panel, nullptr);
        });
        if (ownerGoes) {
            m_frame.reset();
        } else {
            delete m_panel.data();
        }
        EXPECT_TRUE(finished) << "the field finishes its editing during the destruction";
        EXPECT_FALSE(panelListening);
        EXPECT_TRUE(m_panel.isNull());
    }
}

} // namespace
