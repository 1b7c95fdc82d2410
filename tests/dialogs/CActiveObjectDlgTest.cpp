// The active-object dialog: names in the document's order with their ids, and what OK gives
// with and without a selection, run modally as the "&Activo" command runs it.
#include "dialogs/CActiveObjectDlg.h"

#include "core/CCelestialBody.h"
#include "document/CRuvo01Doc.h"
#include "support/RecordingSink.h"
#include "support_ui/RunModal.h"
#include "widgets/CDialogUnits.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Dlg = CActiveObjectDlg;

// Counts the active-body hints the document sends.
class HintCounter : public CDocumentObserver {
public:
    void OnUpdate(int hint, const CCelestialBody*) override {
        // Other hints pass uncounted, so inserting and deleting bodies does not disturb the number
        // the tests compare.
        if (hint == 5) {
            ++activeHints;
        }
    }
    int activeHints = 0;
};

class CActiveObjectDlgTest : public ::testing::Test {
protected:
    void SetUp() override { m_doc.AddObserver(&m_hints); }
    // The document holds a pointer to the counter, which is destroyed before it; unregistering
    // here keeps that pointer from dangling while the document goes away.
    void TearDown() override { m_doc.RemoveObserver(&m_hints); }

    // Returns the id the document gave the body, which the tests compare instead of assuming a
    // position. The mass is the same for every body, as only names and ids matter here.
    int Insert(const char* name) {
        CCelestialBody body;
        body.SetName(name);
        body.SetMass(1.0e20);
        return m_doc.InsertBody(body);
    }

    // Runs the command with a user who does act() in the open dialog.
    int RunCommand(const std::function<void(Dlg&)>& act) {
        return RunModal<Dlg>([this] { return Dlg::ChooseActiveBody(m_doc, nullptr); }, act);
    }

    // Controls are found by the object name that CDialogUnits derives from their numeric id, so a
    // control without that name comes back as null.
    static QListWidget* List(Dlg& dialog) {
        return dialog.findChild<QListWidget*>(CDialogUnits::ControlName(Dlg::kList));
    }
    static void Click(Dlg& dialog, int id) {
        QTest::mouseClick(dialog.findChild<QPushButton*>(CDialogUnits::ControlName(id)), Qt::LeftButton);
    }
    static std::vector<std::string> Names(QListWidget* list) {
        std::vector<std::string> names;
        for (int i = 0; i < list->count(); ++i) {
            names.push_back(list->item(i)->text().toStdString());
        }
        return names;
    }

    // Destroyed in reverse order: the counter first, then the document, and the sink last, so the
    // sink outlives the document.
    RecordingSink m_sink;
    CRuvo01Doc m_doc;
    HintCounter m_hints;
};

// Not the alphabet's order: the document's, ids following their bodies even where a deletion
// made them differ from the positions.
TEST_F(CActiveObjectDlgTest, ListsTheNamesInTheDocumentsOrder) {
    const int sol = Insert("Sol");
    const int mercurio = Insert("Mercurio");
    const int venus = Insert("Venus");
    const int tierra = Insert("Tierra");
    const int marte = Insert("Marte");
    EXPECT_EQ(0, m_doc.DeleteBody(venus));
    const int luna = Insert("Luna"); // takes the smallest free id, Venus's
    ASSERT_EQ(luna, venus);

    std::vector<std::string> names;
    std::vector<int> ids;
    bool preselected = true;
    RunCommand([&](Dlg& dialog) {
        QListWidget* list = List(dialog);
        names = Names(list);
        for (int i = 0; i < list->count(); ++i) {
            ids.push_back(list->item(i)->data(Qt::UserRole).toInt());
        }
        preselected = !list->selectedItems().isEmpty();
        Click(dialog, Dlg::kCancel);
    });
    EXPECT_EQ(names, (std::vector<std::string>{"Sol", "Mercurio", "Tierra", "Marte", "Luna"}));
    EXPECT_EQ(ids, (std::vector<int>{sol, mercurio, tierra, marte, luna}));
    EXPECT_FALSE(preselected);
}

TEST_F(CActiveObjectDlgTest, ChoosingAnEntryMakesItsBodyActive) {
    Insert("Sol");
    const int tierra = Insert("Tierra");
    const int result = RunCommand([](Dlg& dialog) {
        QListWidget* list = List(dialog);
        const QRect row = list->visualItemRect(list->item(1));
        // The click goes to the viewport, not the list: visualItemRect gives viewport coordinates,
        // and the viewport is what receives an item view's mouse events.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
        Click(dialog, Dlg::kOk);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(m_doc.GetActiveBodyId(), tierra);
    // Exactly one hint: accepting the choice must not notify the observers twice.
    EXPECT_EQ(m_hints.activeHints, 1);
}

// A double click only selects: the dialog stays until a button closes it.
TEST_F(CActiveObjectDlgTest, DoubleClickOnlySelects) {
    Insert("Sol");
    const int tierra = Insert("Tierra");
    bool stillOpen = false;
    // Neither a body's id nor the -1 of no choice, so the value compared later must have come from
    // the dialog.
    int chosen = -2;
    RunCommand([&](Dlg& dialog) {
        QListWidget* list = List(dialog);
        const QRect row = list->visualItemRect(list->item(1));
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
        // Lets anything the double click may have queued, such as a close, take effect before
        // visibility is judged.
        QApplication::processEvents();
        stillOpen = dialog.isVisible();
        Click(dialog, Dlg::kOk);
        // Still valid after the click on OK: the modal loop cannot return to its caller until this
        // callback has ended, so the dialog still exists.
        chosen = dialog.GetChosenId();
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(chosen, tierra);
}

TEST_F(CActiveObjectDlgTest, OkWithNothingSelectedLeavesNoActiveBody) {
    Insert("Sol");
    Insert("Tierra");
    int chosen = 0;
    const int result = RunCommand([&](Dlg& dialog) {
        Click(dialog, Dlg::kOk);
        chosen = dialog.GetChosenId();
    });
    // OK counts as accepted even without a selection; the missing choice shows only in the id, -1.
    EXPECT_EQ(result, 1);
    EXPECT_EQ(chosen, -1);
    EXPECT_EQ(m_doc.GetActiveBodyId(), -1);
    CCelestialBody none;
    EXPECT_EQ(m_doc.GetActiveBodyCopy(none), -1);
    EXPECT_EQ(m_hints.activeHints, 0) << "an id of no body sends no hint";
}

// Nothing is preselected, and nothing looks so: no entry is current, not even once the list has
// the keyboard focus (a current entry draws the focus frame, which reads as a choice).
TEST_F(CActiveObjectDlgTest, NoEntryIsCurrentEvenWithTheFocus) {
    Insert("Sol");
    Insert("Tierra");
    int currentRow = 0;
    bool hadFocus = false;
    int chosen = 0;
    RunCommand([&](Dlg& dialog) {
        // A widget gets the keyboard focus only in the active window, so the dialog is made active
        // first; hadFocus later proves that the check really ran with the focus.
        QApplication::setActiveWindow(&dialog);
        QListWidget* list = List(dialog);
        // Qt's item views by default make their first entry current when the focus arrives with
        // none current, which is just what must not happen here.
        list->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        hadFocus = list->hasFocus();
        currentRow = list->currentRow();
        EXPECT_EQ(list->currentItem(), nullptr);
        EXPECT_TRUE(list->selectedItems().isEmpty());
        Click(dialog, Dlg::kOk);
        chosen = dialog.GetChosenId();
    });
    EXPECT_TRUE(hadFocus);
    EXPECT_EQ(currentRow, -1);
    EXPECT_EQ(chosen, -1);
    EXPECT_EQ(m_hints.activeHints, 0);
}

TEST_F(CActiveObjectDlgTest, CancelLeavesTheActiveBodyAlone) {
    const int sol = Insert("Sol");
    Insert("Tierra");
    m_doc.SetActiveBodyById(sol);
    // Making Sol active sent a hint of its own; from here on only hints caused by the dialog
    // count.
    m_hints.activeHints = 0;
    const int result = RunCommand([](Dlg& dialog) {
        QListWidget* list = List(dialog);
        // Picks Tierra, so that Cancel has a real choice to throw away.
        list->setCurrentRow(1);
        Click(dialog, Dlg::kCancel);
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(m_doc.GetActiveBodyId(), sol);
    EXPECT_EQ(m_hints.activeHints, 0);
}

TEST_F(CActiveObjectDlgTest, EmptyDocumentGivesAnEmptyList) {
    // Starts at -1, since 0 is the expected count and would hide a callback that never ran.
    int count = -1;
    int chosen = 0;
    RunCommand([&](Dlg& dialog) {
        count = List(dialog)->count();
        Click(dialog, Dlg::kOk);
        chosen = dialog.GetChosenId();
    });
    EXPECT_EQ(count, 0);
    EXPECT_EQ(chosen, -1);
}

} // namespace
