// Laying forms out from their templates: controls where the template puts them when their texts
// fit, wider where the font needs more room, their right-hand neighbours, columns, holders and
// the form following; and every form of the program showing each text whole in several fonts.
#include "widgets/CDialogLayout.h"

#include "core/CCelestialBody.h"
#include "dialogs/CActiveObjectDlg.h"
#include "dialogs/CObjectPropertiesDlg.h"
#include "dialogs/CScalesDlg.h"
#include "dialogs/CSimulationPropertiesDlg.h"
#include "document/CRuvo01Doc.h"
#include "graphs/CPageDataObject.h"
#include "shell/CAboutDlg.h"
#include "support/RecordingSink.h"
#include "support_ui/WholeText.h"
#include "widgets/CNumberField.h"

#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

std::string Join(const std::vector<std::string>& faults) {
    std::string all;
    for (const std::string& fault : faults) {
        all += "\n  " + fault;
    }
    return all;
}

// A bare form to lay small templates out on, in the application's font.
class CDialogLayoutTest : public ::testing::Test {
protected:
    CDialogLayoutTest() : m_units(m_form.font()) {}

    QLabel* Label(const QString& text) { return new QLabel(text, &m_form); }
    QLineEdit* Edit() { return new QLineEdit(&m_form); }
    // A text surely wider than w dialog units.
    QString WiderThan(int w) const {
        QString text;
        while (QFontMetrics(m_form.font()).horizontalAdvance(text) <= m_units.X(w) + 10) {
            text += QStringLiteral("Velocidad ");
        }
        return text.trimmed();
    }

    QWidget m_form;
    CDialogUnits m_units;
};

TEST_F(CDialogLayoutTest, TextsThatFitKeepTheTemplateExactly) {
    CDialogLayout layout(m_units, 140, 60);
    QLabel* label = Label(QStringLiteral("x"));
    QLineEdit* edit = Edit();
    auto* button = new QPushButton(QStringLiteral("OK"), &m_form);
    auto* box = new QGroupBox(QStringLiteral("G"), &m_form);
    layout.Add(box, 2, 2, 130, 30);
    layout.Add(label, 4, 5, 24, 8);
    layout.Add(edit, 41, 2, 34, 12);
    layout.Add(button, 0, 44, 30, 13);
    EXPECT_EQ(layout.Apply(), m_units.Size(140, 60));
    EXPECT_EQ(layout.GetSize(), m_units.Size(140, 60));
    EXPECT_EQ(box->geometry(), m_units.Rect(2, 2, 130, 30));
    EXPECT_EQ(label->geometry(), m_units.Rect(4, 5, 24, 8));
    EXPECT_EQ(edit->geometry(), m_units.Rect(41, 2, 34, 12));
    EXPECT_EQ(button->geometry(), m_units.Rect(0, 44, 30, 13));
    EXPECT_EQ(layout.Grow(), 0);
}

// A closed combo box shows one entry at a time, and any of them may come to be the one shown.
TEST_F(CDialogLayoutTest, AComboBoxWidensForItsWidestEntry) {
    CDialogLayout layout(m_units, 100, 30);
    auto* box = new QComboBox(&m_form);
    box->addItems({QStringLiteral("m/s"), WiderThan(30), QStringLiteral("UA/d")});
    QLineEdit* right = Edit();
    layout.AddAtNaturalHeight(box, 4, 4, 30);
    layout.Add(right, 40, 4, 30, 12);
    layout.Apply();
    const int extra = box->width() - m_units.X(30);
    EXPECT_GT(extra, 0);
    EXPECT_EQ(right->geometry(), m_units.Rect(40, 4, 30, 12).translated(extra, 0));
    EXPECT_TRUE(wholetext::Faults(&m_form).empty()) << Join(wholetext::Faults(&m_form));
}

// One row: label, edit, label, with a second row below and the form's right margin after them.
TEST_F(CDialogLayoutTest, AWiderLabelMovesItsRowAlongAndGrowsTheForm) {
    CDialogLayout layout(m_units, 100, 40);
    QLabel* wide = Label(WiderThan(20));
    QLineEdit* edit = Edit();
    QLabel* unit = Label(QStringLiteral("km"));
    QLabel* below = Label(QStringLiteral("z"));
    QLineEdit* belowRight = Edit();
    layout.Add(wide, 4, 4, 20, 8);
    layout.Add(edit, 30, 2, 30, 12);
    layout.Add(unit, 64, 4, 30, 8);
    layout.Add(below, 4, 24, 8, 8);
    layout.Add(belowRight, 40, 22, 24, 12);
    const QSize size = layout.Apply();

    const int extra = wide->width() - m_units.X(20);
    EXPECT_GE(wide->width(), CDialogLayout::TextNeed(wide));
    EXPECT_GT(extra, 0);
    EXPECT_EQ(wide->geometry().topLeft(), m_units.Rect(4, 4, 20, 8).topLeft());
    // The neighbours keep the template's gaps, their widths and their rows.
    EXPECT_EQ(edit->geometry(), m_units.Rect(30, 2, 30, 12).translated(extra, 0));
    EXPECT_EQ(unit->geometry(), m_units.Rect(64, 4, 30, 8).translated(extra, 0));
    // The other row is not the wide label's: it stays.
    EXPECT_EQ(below->geometry(), m_units.Rect(4, 24, 8, 8));
    EXPECT_EQ(belowRight->geometry(), m_units.Rect(40, 22, 24, 12));
    // The form keeps its right margin after the row's end.
    EXPECT_EQ(size, QSize(m_units.X(100) + extra, m_units.Y(40)));
    EXPECT_TRUE(wholetext::Faults(&m_form).empty()) << Join(wholetext::Faults(&m_form));
}

TEST_F(CDialogLayoutTest, ColumnsAndRightEdgesOfTheTemplateStayLinedUp) {
    CDialogLayout layout(m_units, 140, 60);
    QLabel* first = Label(QStringLiteral("t"));
    QLabel* second = Label(WiderThan(32));
    QLineEdit* firstEdit = Edit();
    QLineEdit* secondEdit = Edit();
    auto* upper = new QPushButton(QStringLiteral("Cancelar"), &m_form);
    auto* lower = new QPushButton(WiderThan(38), &m_form);
    layout.Add(first, 4, 5, 24, 8);
    layout.Add(firstEdit, 41, 2, 34, 12);
    layout.Add(second, 4, 18, 32, 8);
    layout.Add(secondEdit, 41, 16, 34, 12);
    layout.Add(upper, 90, 30, 38, 11);
    layout.Add(lower, 90, 44, 38, 11);
    layout.Apply();
    // Only the second row's label is too narrow, yet both edits move: they share a column.
    EXPECT_EQ(first->width(), m_units.X(28) - m_units.X(4));
    EXPECT_GT(secondEdit->x(), m_units.X(41));
    EXPECT_EQ(firstEdit->x(), secondEdit->x());
    EXPECT_EQ(firstEdit->width(), secondEdit->width());
    // Stacked buttons keep one width.
    EXPECT_GT(lower->width(), m_units.X(128) - m_units.X(90));
    EXPECT_EQ(upper->geometry().right(), lower->geometry().right());
    EXPECT_EQ(upper->x(), lower->x());
    EXPECT_TRUE(wholetext::Faults(&m_form).empty()) << Join(wholetext::Faults(&m_form));
}

TEST_F(CDialogLayoutTest, AGroupBoxMovesAndWidensWithWhatItHolds) {
    CDialogLayout layout(m_units, 200, 50);
    QLabel* before = Label(WiderThan(20));
    auto* box = new QGroupBox(QStringLiteral("Posición"), &m_form);
    QLabel* inside = Label(WiderThan(30));
    QLabel* insideRight = Label(QStringLiteral("km"));
    layout.Add(before, 2, 10, 20, 8);
    layout.Add(box, 30, 2, 150, 40);
    layout.Add(inside, 40, 20, 30, 8);
    layout.Add(insideRight, 150, 20, 20, 8);
    layout.Apply();

    const int pushed = box->x() - m_units.X(30);
    EXPECT_EQ(pushed, before->width() - m_units.X(20)) << "the box is the wide label's neighbour";
    EXPECT_EQ(inside->x() - box->x(), m_units.X(40) - m_units.X(30)) << "what it holds moves with it";
    const int grown = inside->width() - (m_units.X(70) - m_units.X(40));
    EXPECT_GT(grown, 0);
    EXPECT_EQ(insideRight->x(), m_units.X(150) + pushed + grown);
    // Its right edge keeps the margin it had after what it holds.
    EXPECT_EQ(box->geometry().right() - insideRight->geometry().right(), m_units.X(180) - m_units.X(170));
    EXPECT_TRUE(box->geometry().contains(inside->geometry()));
    EXPECT_TRUE(wholetext::Faults(&m_form).empty()) << Join(wholetext::Faults(&m_form));
}

// A control with free room after it widens into that room: the form grows only where the
// tightest margin of the template would be lost.
TEST_F(CDialogLayoutTest, TheFormGrowsOnlyToKeepItsTightestMargin) {
    CDialogLayout layout(m_units, 189, 111);
    QLabel* label = Label(QStringLiteral("Objeto Activo"));
    auto* button = new QPushButton(QStringLiteral("Ok"), &m_form);
    layout.Add(label, 10, 10, 20, 8);
    layout.Add(button, 144, 93, 38, 11);
    ASSERT_GT(CDialogLayout::TextNeed(label), m_units.X(30) - m_units.X(10));
    EXPECT_EQ(layout.Apply(), m_units.Size(189, 111));
    EXPECT_GE(label->width(), CDialogLayout::TextNeed(label));
}

// Room reserved for a number: any number of as many digits shows whole, not scrolled.
TEST_F(CDialogLayoutTest, ReservedRoomHoldsEveryNumberOfThatLength) {
    CDialogLayout layout(m_units, 100, 20);
    QLineEdit* edit = Edit();
    QLabel* label = Label(QString());
    layout.Add(edit, 2, 2, 30, 12);
    layout.Add(label, 40, 4, 20, 8);
    layout.Reserve(edit, QStringLiteral("-0.00000000000000e-000"));
    layout.Reserve(edit, QStringLiteral("1"));
    layout.Reserve(label, QStringLiteral("-0000000.00"));
    layout.Apply();
    m_form.resize(layout.GetSize());
    m_form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_form));
    for (const char* text : {"-1.11111111111111e-111", "-4.44444444444444e-308", "-8.88888888888888e+308",
                             "-0.00000000000000e+000", "-9.99999999999999e-300"}) {
        SCOPED_TRACE(text);
        edit->setText(QString::fromLatin1(text));
        EXPECT_EQ(wholetext::LineEditFits(edit), "");
    }
    for (const char* text : {"-1111111.11", "-4444444.44", "-8888888.88", "-0000000.00", "-7777777.77"}) {
        SCOPED_TRACE(text);
        label->setText(QString::fromLatin1(text));
        EXPECT_EQ(wholetext::LabelFits(label), "");
    }
    EXPECT_EQ(layout.Grow(), 0);
}

TEST_F(CDialogLayoutTest, GrowKeepsRoomForATextThatOutgrewItsControl) {
    CDialogLayout layout(m_units, 100, 20);
    QLabel* value = Label(QStringLiteral("1.00"));
    QLabel* unit = Label(QStringLiteral("km"));
    layout.Add(value, 2, 4, 30, 8);
    layout.Add(unit, 40, 4, 20, 8);
    layout.Apply();
    EXPECT_EQ(layout.Grow(), 0);
    const QRect unitBefore = unit->geometry();

    value->setText(QStringLiteral("123456789012345678901234567890.00"));
    ASSERT_NE(wholetext::LabelFits(value), "");
    EXPECT_EQ(layout.Grow(), 1);
    EXPECT_EQ(wholetext::LabelFits(value), "");
    EXPECT_GT(unit->x(), unitBefore.x());
    EXPECT_EQ(unit->x() - value->geometry().right(), unitBefore.x() - m_units.Rect(2, 4, 30, 8).right());
    EXPECT_GE(layout.GetSize().width(), unit->geometry().right() + 1);
    EXPECT_EQ(layout.Grow(), 0);

    // A shorter text later keeps the room, so the form does not jump back and forth.
    const QRect grown = value->geometry();
    value->setText(QStringLiteral("1.00"));
    EXPECT_EQ(layout.Grow(), 0);
    layout.Apply();
    EXPECT_EQ(value->geometry(), grown);
}

// ---- Every form of the program, in the default font and in Liberation Sans 9 and 11 points.

struct FormCase {
    const char* name;
    // Builds the form, shown, on doc.
    std::function<std::unique_ptr<QWidget>(CRuvo01Doc&)> make;
};

struct FontCase {
    const char* name;
    const char* family; // null: the application's default font
    int points;
};

void PrintTo(const FormCase& form, std::ostream* out) {
    *out << form.name;
}
void PrintTo(const FontCase& font, std::ostream* out) {
    *out << font.name;
}

// A scenario whose data page shows long numbers: the Earth at 1 UA and far below the plane,
// in kilometres, and a second body for the chooser.
void Populate(CRuvo01Doc& doc) {
    CCelestialBody earth;
    earth.SetName("Tierra");
    earth.SetMass(5.97e24);
    earth.SetPosition(CVector3(1.496e11, -2.5e3, -1.15692928e11));
    earth.SetVelocity(CVector3(-29790.0, 0.0, 29790.0));
    const int id = doc.InsertBody(earth);
    CCelestialBody moon;
    moon.SetName("Luna");
    moon.SetMass(7.35e22);
    EXPECT_GE(doc.InsertBody(moon), 0);
    CDistanceMeasure km;
    km.SetUnit(CDistanceMeasure::kKilometres);
    km.SetValue(26180000.0);
    EXPECT_EQ(0, doc.SetDistanceScale(km));
    CTimeMeasure days;
    days.SetUnit(CTimeMeasure::kDays);
    days.SetValue(1.0 / 24.0);
    EXPECT_EQ(0, doc.SetTimeDisplayUnit(days));
    doc.SetActiveBodyById(id);
}

const FormCase kForms[] = {
    {"DataPage",
     [](CRuvo01Doc& doc) -> std::unique_ptr<QWidget> {
         auto page = std::make_unique<CPageDataObject>(&doc);
         page->resize(page->sizeHint());
         page->show();
         return page;
     }},
    {"ScalesPanel",
     [](CRuvo01Doc& doc) -> std::unique_ptr<QWidget> {
         auto panel = std::make_unique<CScalesDlg>();
         panel->SetSpaceMeasure(doc.GetDistanceScale());
         panel->SetVelocityMeasure(doc.GetVelocityScale());
         panel->SetTimeMeasure(doc.GetTimeDisplayUnit());
         panel->CreateModeless();
         return panel;
     }},
    {"ActiveObjectDialog",
     [](CRuvo01Doc& doc) -> std::unique_ptr<QWidget> {
         auto dialog = std::make_unique<CActiveObjectDlg>(&doc);
         dialog->show();
         return dialog;
     }},
    {"ObjectPropertiesDialog",
     [](CRuvo01Doc& doc) -> std::unique_ptr<QWidget> {
         auto dialog = std::make_unique<CObjectPropertiesDlg>(&doc);
         CCelestialBody earth;
         doc.GetActiveBodyCopy(earth);
         dialog->SetBody(earth);
         dialog->show();
         return dialog;
     }},
    {"SimulationPropertiesDialog",
     [](CRuvo01Doc& doc) -> std::unique_ptr<QWidget> {
         auto dialog = std::make_unique<CSimulationPropertiesDlg>(&doc);
         dialog->SetTimeStep(doc.GetTimeStep());
         dialog->show();
         return dialog;
     }},
    {"AboutBox",
     [](CRuvo01Doc&) -> std::unique_ptr<QWidget> {
         auto dialog = std::make_unique<CAboutDlg>();
         dialog->show();
         return dialog;
     }},
};

const FontCase kFonts[] = {
    {"DefaultFont", nullptr, 0},
    {"LiberationSans9", "Liberation Sans", 9},
    {"LiberationSans11", "Liberation Sans", 11},
};

class EveryFormInEveryFont : public ::testing::TestWithParam<std::tuple<FormCase, FontCase>> {
protected:
    void SetUp() override {
        m_previous = QApplication::font();
        const FontCase& font = std::get<1>(GetParam());
        if (font.family) {
            QFont chosen(QString::fromLatin1(font.family), font.points);
            ASSERT_EQ(QFontInfo(chosen).family(), QString::fromLatin1(font.family))
                << "fonts-liberation missing";
            QApplication::setFont(chosen);
        }
        Populate(m_doc);
    }
    void TearDown() override {
        m_form.reset();
        QApplication::setFont(m_previous);
    }

    QFont m_previous;
    RecordingSink m_sink;
    CRuvo01Doc m_doc;
    std::unique_ptr<QWidget> m_form; // destroyed before the document
};

TEST_P(EveryFormInEveryFont, ShowsEveryTextWhole) {
    m_form = std::get<0>(GetParam()).make(m_doc);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_form.get()));
    QApplication::processEvents();
    int texts = 0;
    for (QWidget* control : m_form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (qobject_cast<QLabel*>(control) || qobject_cast<QAbstractButton*>(control)) {
            ++texts;
        }
    }
    EXPECT_GE(texts, 3) << "the form's labels and buttons are all judged";
    const std::vector<std::string> faults = wholetext::Faults(m_form.get());
    EXPECT_TRUE(faults.empty()) << Join(faults);
}

INSTANTIATE_TEST_SUITE_P(Forms, EveryFormInEveryFont,
                         ::testing::Combine(::testing::ValuesIn(kForms), ::testing::ValuesIn(kFonts)),
                         [](const ::testing::TestParamInfo<EveryFormInEveryFont::ParamType>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

} // namespace
