// The simulation views' context menu and object commands, on the 2D view: what the menu offers,
// the body it acts on, copy and paste, delete and properties, and the undo steps they make.
#include "views/CViewSimulation2d.h"

#include "core/CBodyList.h"
#include "core/CStateBuffer.h"
#include "dialogs/CObjectPropertiesDlg.h"
#include "document/CEditRecorder.h"
#include "document/CRuvo01Doc.h"
#include "document/CScenarioEditor.h"
#include "support/CountingHost.h"
#include "support/RecordingSink.h"
#include "support_ui/ViewMouse.h"
#include "widgets/CDialogUnits.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using viewmouse::Drag;
using viewmouse::MenuSeen;
using viewmouse::Move;
using viewmouse::Press;
using viewmouse::Release;
using viewmouse::RightClick;

constexpr int kRed = 0x0000FF; // 0x00BBGGRR
constexpr int kBlue = 0xFF0000;
constexpr int kWhite = 0xFFFFFF;
constexpr int kDelete = CRuvo01View::kCommandDelete;
constexpr int kProperties = CRuvo01View::kCommandProperties;
constexpr int kCopy = CRuvo01View::kCommandCopy;
constexpr int kPaste = CRuvo01View::kCommandPaste;

// Keeps every step the editor hands over, as the main frame's undo stack would.
struct StepLog : CEditRecorder {
    void Record(std::unique_ptr<CEdit> edit) override { edits.push_back(std::move(edit)); }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& edit : edits) {
            texts.push_back(edit->GetText());
        }
        return texts;
    }
    std::vector<std::unique_ptr<CEdit>> edits;
};

// Once the modal dialog of type T shows (polled, since it opens inside a menu's command), act
// on it. The returned flag says whether it ever showed.
template <typename T> std::shared_ptr<bool> OnModal(std::function<void(T&)> act) {
    auto shown = std::make_shared<bool>(false);
    auto poll = std::make_shared<std::function<void(int)>>();
    *poll = [shown, act, weak = std::weak_ptr<std::function<void(int)>>(poll)](int tries) {
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            *shown = true;
            act(*dialog);
            return;
        }
        if (auto again = weak.lock(); again && tries < 500) {
            QTimer::singleShot(10, [again, tries] { (*again)(tries + 1); });
        }
    };
    QTimer::singleShot(0, [poll] { (*poll)(0); });
    return shown;
}

class ViewCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_doc.SetHost(&m_host);
        m_doc.GetEditor().SetRecorder(&m_steps);
        m_window.resize(400, 400);
        m_view = std::make_unique<CViewSimulation2d>(&m_doc, &m_window);
        m_view->setGeometry(0, 0, 400, 400);
        m_window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        m_scale = m_doc.GetDistanceScaleSI();
    }
    void TearDown() override {
        m_doc.GetEditor().SetRecorder(nullptr);
        m_view.reset();
    }

    // A body on plane point (x, y) of the absolute frame, at client (250 + x, 300 - y).
    int Insert(const char* name, double x, double y, int colour) {
        CCelestialBody body;
        body.SetName(name);
        body.SetMass(5.0e22);
        body.SetRadius(1.7e6);
        body.SetPosition(CVector3(x * m_scale, 0.0, y * m_scale));
        body.SetVelocity(CVector3(1.0e3, 20.0, -3.0e2));
        body.SetColour(colour);
        body.SetTrail(1);
        body.SetVolume(1);
        return m_doc.InsertBody(body);
    }
    CCelestialBody Body(int id) const {
        CCelestialBody body;
        EXPECT_EQ(m_doc.GetBodyCopyById(id, body), 0);
        return body;
    }
    CCelestialBody Last() const {
        CCelestialBody body;
        EXPECT_EQ(m_doc.GetBodyCopy(m_doc.GetBodyCount() - 1, body), 0);
        return body;
    }

    RecordingSink m_sink;
    CountingHost m_host;
    StepLog m_steps;
    CRuvo01Doc m_doc;
    QWidget m_window;
    std::unique_ptr<CViewSimulation2d> m_view;
    double m_scale = 1.0; // metres per pixel
};

// ---- The menu.

TEST_F(ViewCommandsTest, MenuOffersItsItemsAsTheBodyUnderTheClickAndTheCopyAllow) {
    const int luna = Insert("Luna", 20, 20, kRed);
    struct Case {
        const char* what;
        QPoint click;
        bool copied;
        bool onBody;
    };
    const Case cases[] = {
        {"on a body, nothing copied", QPoint(270, 280), false, true},
        {"on a body, a body copied", QPoint(270, 280), true, true},
        {"on empty space, nothing copied", QPoint(100, 100), false, false},
        {"on empty space, a body copied", QPoint(100, 100), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_doc.SetActiveBodyById(luna);
        Move(m_view.get(), QPoint(5, 5)); // no selection left from before
        if (c.copied) {
            m_view->OnEditCopy();
            ASSERT_TRUE(m_view->HasCopiedBody());
        }
        const MenuSeen menu = RightClick(m_view.get(), c.click);
        ASSERT_TRUE(menu.shown);
        EXPECT_EQ(menu.title.toStdString(), "Objeto");
        ASSERT_EQ(menu.items.size(), 5u);
        const struct {
            const char* text;
            int command;
            bool enabled;
        } expected[] = {{"&Borrar", kDelete, c.onBody},
                        {"Propiedades", kProperties, c.onBody},
                        {"", 0, false},
                        {"&Copiar", kCopy, c.onBody},
                        {"&Pegar", kPaste, c.copied}};
        for (size_t i = 0; i < menu.items.size(); ++i) {
            SCOPED_TRACE(expected[i].text);
            EXPECT_EQ(menu.items[i].separator, expected[i].command == 0);
            EXPECT_EQ(menu.items[i].text.toStdString(), expected[i].text);
            EXPECT_EQ(menu.items[i].command, expected[i].command);
            if (expected[i].command != 0) {
                EXPECT_EQ(menu.items[i].enabled, expected[i].enabled);
            }
        }
        EXPECT_EQ(m_view->GetLastMousePoint(), c.click);
        EXPECT_EQ(0, m_doc.DeleteBody(luna)); // forgets the copy; the body comes back for the next case
        CCelestialBody again;
        again.SetName("Luna");
        again.SetPosition(CVector3(20 * m_scale, 0, 20 * m_scale));
        ASSERT_EQ(m_doc.InsertBody(again), luna);
    }
    EXPECT_TRUE(m_sink.Messages().empty());
}

// The menu acts on what lies under the right click, not on what the last hover found.
TEST_F(ViewCommandsTest, DeleteActsOnTheBodyUnderTheClickWithoutAQuestion) {
    const int tierra = Insert("Tierra", 20, 20, kRed);
    const int luna = Insert("Luna", -60, -40, kBlue);
    Move(m_view.get(), QPoint(270, 280)); // hovering the earth
    RightClick(m_view.get(), QPoint(190, 340), kDelete);
    EXPECT_EQ(m_doc.GetBodyCount(), 1);
    EXPECT_EQ(m_doc.GetSimulation().GetWorkingList().ContainsId(luna), 0);
    EXPECT_EQ(m_doc.GetSimulation().GetWorkingList().ContainsId(tierra), 1);
    EXPECT_EQ(m_view->GetObjectCount(), 1);
    EXPECT_TRUE(m_sink.Questions().empty());
    EXPECT_EQ(m_steps.Texts(), std::vector<std::string>{"Borrar Luna"});

    // Without a selection the command says so (the menu greys it; the call is still guarded).
    Move(m_view.get(), QPoint(100, 100));
    m_view->OnObjectDelete();
    ASSERT_EQ(m_sink.Messages().size(), 1u);
    EXPECT_EQ(m_sink.Messages()[0], "NO hay objecto celeste seleccionado");
    EXPECT_EQ(m_doc.GetBodyCount(), 1);
}

// ---- Copy and paste.

TEST_F(ViewCommandsTest, PasteInsertsAWhiteCopyOfTheBodyAsItIsNowWhereTheClickWas) {
    const int luna = Insert("Luna", 20, 20, kRed);
    QSignalSpy copies(m_view.get(), &CRuvo01View::copiedBodyChanged);
    RightClick(m_view.get(), QPoint(270, 280), kCopy);
    ASSERT_EQ(m_view->GetCopiedBodyId(), luna);
    // Changed after the copy: the paste takes the body as it is by then.
    CCelestialBody changed = Body(luna);
    changed.SetMass(7.0e22);
    m_doc.ModifyBody(changed);

    RightClick(m_view.get(), QPoint(130, 210), kPaste);
    ASSERT_EQ(m_doc.GetBodyCount(), 2);
    const CCelestialBody pasted = Last();
    const CCelestialBody original = Body(luna);
    EXPECT_NE(pasted.GetId(), luna);
    EXPECT_STREQ(pasted.GetNameText(), "Luna");
    EXPECT_EQ(pasted.GetMass(), 7.0e22);
    EXPECT_EQ(pasted.GetRadius(), original.GetRadius());
    EXPECT_EQ(pasted.GetVelocity(), original.GetVelocity());
    EXPECT_EQ(pasted.GetTrail(), 1);
    EXPECT_EQ(pasted.GetVolume(), 1);
    EXPECT_EQ(pasted.GetColour(), kWhite);
    EXPECT_EQ(original.GetColour(), kRed);
    EXPECT_EQ(pasted.GetPosition(), m_view->PlaneToPosition(CVector2(-120, 90)));
    EXPECT_EQ(m_view->GetPicture().pixel(130, 210), qRgb(255, 255, 255));
    EXPECT_EQ(m_steps.Texts(), std::vector<std::string>{"Pegar Luna"});

    // The copy is used up: pasting twice needs two copies.
    EXPECT_FALSE(m_view->HasCopiedBody());
    const MenuSeen menu = RightClick(m_view.get(), QPoint(100, 100));
    ASSERT_EQ(menu.items.size(), 5u);
    EXPECT_FALSE(menu.items[4].enabled);
    m_view->OnEditPaste();
    EXPECT_EQ(m_doc.GetBodyCount(), 2);
    ASSERT_EQ(copies.count(), 2);
    EXPECT_EQ(copies[0][0].toBool(), true);
    EXPECT_EQ(copies[1][0].toBool(), false);
}

TEST_F(ViewCommandsTest, CopyWithoutASelectionTakesTheActiveBodyOrSaysThereIsNone) {
    const int tierra = Insert("Tierra", 20, 20, kRed);
    Insert("Luna", -60, -40, kBlue);
    Move(m_view.get(), QPoint(100, 100));
    m_view->OnEditCopy();
    EXPECT_FALSE(m_view->HasCopiedBody());
    ASSERT_EQ(m_sink.Messages().size(), 1u);
    EXPECT_EQ(m_sink.Messages()[0], "Ning\u00fan objeto copiado");

    m_doc.SetActiveBodyById(tierra);
    m_view->OnEditCopy();
    EXPECT_EQ(m_view->GetCopiedBodyId(), tierra);
    EXPECT_EQ(m_sink.Messages().size(), 1u);
}

// Ids are handed out again: once the copied body is gone, a newcomer with its id must not be
// what "&Pegar" pastes.
TEST_F(ViewCommandsTest, RemovingTheCopiedBodyForgetsTheCopy) {
    Insert("Tierra", 20, 20, kRed);
    const int luna = Insert("Luna", -60, -40, kBlue);
    const int marte = Insert("Marte", 100, -100, kRed);
    m_doc.SetActiveBodyById(luna);
    m_view->OnEditCopy();
    ASSERT_EQ(m_view->GetCopiedBodyId(), luna);
    EXPECT_EQ(0, m_doc.DeleteBody(marte));
    EXPECT_EQ(m_view->GetCopiedBodyId(), luna) << "another body's removal keeps the copy";

    EXPECT_EQ(0, m_doc.DeleteBody(luna));
    EXPECT_FALSE(m_view->HasCopiedBody());
    CCelestialBody newcomer;
    newcomer.SetName("Fobos");
    ASSERT_EQ(m_doc.InsertBody(newcomer), luna) << "the freed id is handed out again";
    EXPECT_FALSE(m_view->HasCopiedBody());
    m_view->OnEditPaste();
    EXPECT_EQ(m_doc.GetBodyCount(), 2);
    const MenuSeen menu = RightClick(m_view.get(), QPoint(100, 100));
    ASSERT_EQ(menu.items.size(), 5u);
    EXPECT_FALSE(menu.items[4].enabled);
}

// A paste from the main menu lands at the last point any handler kept: a right click or a pan
// step (the arrow tip's hover and drag are in the interaction tests).
TEST_F(ViewCommandsTest, MainMenuPasteUsesTheLastPointAnyHandlerKept) {
    struct Case {
        const char* what;
        std::function<void(CViewSimulation2d&)> keep;
        QPoint kept;
    };
    const Case cases[] = {
        {"a right click", [](CViewSimulation2d& view) { RightClick(&view, QPoint(310, 150)); },
         QPoint(310, 150)},
        {"the end of a pan",
         [](CViewSimulation2d& view) {
             view.OnToolPan();
             Drag(&view, QPoint(100, 100), {QPoint(110, 100)});
             Drag(&view, QPoint(110, 100), {QPoint(100, 100)}); // back: the origin is where it was
             view.OnToolSelect();
         },
         QPoint(100, 100)},
    };
    const int luna = Insert("Luna", 20, 20, kRed);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_doc.SetActiveBodyById(luna);
        Move(m_view.get(), QPoint(5, 5));
        m_view->OnEditCopy();
        c.keep(*m_view);
        Move(m_view.get(), QPoint(5, 5)); // hovering empty space keeps it
        ASSERT_EQ(m_view->GetLastMousePoint(), c.kept);
        const int count = m_doc.GetBodyCount();
        m_view->OnEditPaste();
        ASSERT_EQ(m_doc.GetBodyCount(), count + 1);
        EXPECT_EQ(m_view->PositionToPlane(Last().GetPosition()), m_view->MouseToPlane(c.kept));
    }
}

TEST_F(ViewCommandsTest, PasteIntoAFullDocumentSaysTheBodyWasNotInserted) {
    const int first = Insert("Cuerpo", 20, 20, kRed);
    for (int i = 1; i < CSimulation::kMaxBodies; ++i) {
        CCelestialBody body;
        body.SetPosition(CVector3(double(i) * 1.0e9, 0, 0));
        ASSERT_GE(m_doc.InsertBody(body), 0);
    }
    m_doc.SetActiveBodyById(first);
    m_view->OnEditCopy();
    m_view->OnEditPaste();
    EXPECT_EQ(m_doc.GetBodyCount(), CSimulation::kMaxBodies);
    ASSERT_EQ(m_sink.Messages().size(), 1u);
    EXPECT_EQ(m_sink.Messages()[0], "Cuerpo no insertado.");
    EXPECT_TRUE(m_steps.edits.empty());
}

// ---- Properties.

TEST_F(ViewCommandsTest, PropertiesEditTheBodyUnderTheClick) {
    const int tierra = Insert("Tierra", 20, 20, kRed);
    const int luna = Insert("Luna", -60, -40, kBlue);
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        const CCelestialBody before = Body(luna);
        const auto shown = OnModal<CObjectPropertiesDlg>([ok](CObjectPropertiesDlg& dialog) {
            auto* name = dialog.findChild<QLineEdit*>(CDialogUnits::ControlName(CObjectPropertiesDlg::kName));
            ASSERT_NE(name, nullptr);
            EXPECT_EQ(name->text().toStdString(), "Luna");
            name->setText(QStringLiteral("Selene"));
            ok ? dialog.accept() : dialog.reject();
        });
        Move(m_view.get(), QPoint(270, 280)); // hovering the other body
        RightClick(m_view.get(), QPoint(190, 340), kProperties);
        EXPECT_TRUE(*shown);
        const CCelestialBody after = Body(luna);
        EXPECT_STREQ(after.GetNameText(), ok ? "Selene" : "Luna");
        EXPECT_EQ(after.GetPosition(), before.GetPosition());
        EXPECT_EQ(after.GetMass(), before.GetMass());
        EXPECT_STREQ(Body(tierra).GetNameText(), "Tierra");
    }
    EXPECT_EQ(m_steps.Texts(), std::vector<std::string>{"Modificar Selene"});
}

// ---- Undo steps of the view's edits.

// However many moves a drag takes, it is one step, which puts the body back exactly; a click
// that moved nothing is none.
TEST_F(ViewCommandsTest, EachDragIsOneUndoStep) {
    const double pixelSpeed = m_doc.GetVelocityScaleSI();
    CCelestialBody arrowed;
    arrowed.SetName("Luna");
    arrowed.SetPosition(CVector3(20 * m_scale, 0, 20 * m_scale));
    arrowed.SetVelocity(CVector3(30.5 * pixelSpeed, 0, 0));
    arrowed.SetShowVelocity(1);
    const int luna = m_doc.InsertBody(arrowed);
    const CCelestialBody atStart = Body(luna);

    Drag(m_view.get(), QPoint(270, 280), {}); // a click
    EXPECT_TRUE(m_steps.edits.empty());
    Drag(m_view.get(), QPoint(270, 280), {QPoint(275, 280), QPoint(280, 270), QPoint(290, 260)});
    const CCelestialBody moved = Body(luna);
    Drag(m_view.get(), QPoint(290 + 30, 260), {QPoint(300, 250), QPoint(300 + 40, 260)});
    EXPECT_EQ(m_steps.Texts(), (std::vector<std::string>{"Mover Luna", "Cambiar velocidad Luna"}));
    ASSERT_EQ(m_steps.edits.size(), 2u);
    EXPECT_NE(Body(luna).GetVelocity(), moved.GetVelocity());

    ASSERT_EQ(m_steps.edits[1]->Undo(m_doc), 0);
    EXPECT_EQ(Body(luna).GetVelocity(), moved.GetVelocity());
    EXPECT_EQ(Body(luna).GetPosition(), moved.GetPosition());
    ASSERT_EQ(m_steps.edits[0]->Undo(m_doc), 0);
    EXPECT_EQ(Body(luna).GetPosition(), atStart.GetPosition());
    EXPECT_EQ(Body(luna).GetVelocity(), atStart.GetVelocity());
    EXPECT_EQ(m_view->PlaneToScreen(m_view->PositionToPlane(Body(luna).GetPosition())), QPoint(270, 280));
}

// ---- During a run.

// The engine on its own thread and the view's display loop on another, as the run command
// starts them; bodies of 1 kg far apart stay put for the test's few seconds.
class ViewCommandsDuringARun : public ViewCommandsTest {
protected:
    void StartRun() {
        CStateBuffer& buffer = m_doc.GetStateBuffer();
        buffer.ClearAbort();
        m_display = std::thread([this, &buffer] { m_view->DisplayLoop(buffer); });
        m_doc.GetSimulation().PrepareRun();
        m_compute = std::thread([this, &buffer] { m_doc.GetSimulation().Run(buffer); });
        ASSERT_TRUE(WaitForStates(5));
        ASSERT_TRUE(m_doc.IsRunning());
    }
    // Lets the user-interface thread run until the display has drawn more states.
    bool WaitForStates(long long more) {
        const long long target = m_view->GetStatesDrawn() + more;
        return QTest::qWaitFor([&] { return m_view->GetStatesDrawn() >= target; });
    }
    void TearDown() override {
        if (m_compute.joinable()) {
            m_doc.GetSimulation().RequestStop();
            m_compute.join();
        }
        if (m_display.joinable()) {
            m_display.join();
        }
        ViewCommandsTest::TearDown();
    }
    int InsertLight(const char* name, double x, double y) {
        CCelestialBody body;
        body.SetName(name);
        body.SetMass(1.0);
        body.SetPosition(CVector3(x * m_scale, 0.0, y * m_scale));
        return m_doc.InsertBody(body);
    }
    std::thread m_compute;
    std::thread m_display;
};

// Deleting during a run: states queued before the deletion still carry the body, and the
// picture passes over them without a message. The menu hit-tests at the click, since there is
// no hover during a run.
TEST_F(ViewCommandsDuringARun, ContextDeleteShowsNoMessageAndTheBodyLeavesThePicture) {
    InsertLight("Tierra", 20, 20);
    const int luna = InsertLight("Luna", -60, -40);
    InsertLight("Marte", 100, -100);
    StartRun();
    RightClick(m_view.get(), QPoint(190, 340), kDelete);
    EXPECT_FALSE(m_doc.GetSimulation().GetWorkingList().ContainsId(luna));
    ASSERT_TRUE(WaitForStates(40)) << "the run goes on";
    EXPECT_TRUE(m_doc.IsRunning());
    EXPECT_TRUE(m_sink.Messages().empty()) << m_sink.Messages().front();
    EXPECT_EQ(m_view->GetObjectCount(), 2);
    EXPECT_EQ(m_view->GetPublishedPicture().pixel(189, 339), qRgb(0, 0, 0));
    EXPECT_EQ(m_view->GetPublishedPicture().pixel(269, 279), qRgb(0, 255, 0)) << "the default colour";
}

TEST_F(ViewCommandsDuringARun, PropertiesAndCopyWorkDuringARun) {
    InsertLight("Tierra", 20, 20);
    const int luna = InsertLight("Luna", -60, -40);
    StartRun();
    const auto shown = OnModal<CObjectPropertiesDlg>([](CObjectPropertiesDlg& dialog) {
        dialog.findChild<QLineEdit*>(CDialogUnits::ControlName(CObjectPropertiesDlg::kName))
            ->setText(QStringLiteral("Selene"));
        dialog.accept();
    });
    RightClick(m_view.get(), QPoint(190, 340), kProperties);
    EXPECT_TRUE(*shown);
    EXPECT_STREQ(Body(luna).GetNameText(), "Selene");
    RightClick(m_view.get(), QPoint(190, 340), kCopy);
    EXPECT_EQ(m_view->GetCopiedBodyId(), luna);
    EXPECT_TRUE(m_doc.IsRunning());
    EXPECT_TRUE(m_sink.Messages().empty());
}

} // namespace
