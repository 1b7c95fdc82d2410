// The main window with the real 2D view: the main menu's "&Copiar" and "&Pegar" reach the view,
// and the view's paste and drags land on the frame's undo stack, one step each.
#include "ShellTestSupport.h"

#include "document/CScenarioEditor.h"
#include "support_ui/ViewMouse.h"
#include "views/CViewSimulation2d.h"

#include <QAction>

namespace {

class CMainFrameViewEdits : public AppTest {
protected:
    void StartWith2d() {
        ASSERT_TRUE(Start());
        ASSERT_EQ(Frame()->SwitchMainView(CMainFrame::kViewSimulation2d), 0);
        m_view = qobject_cast<CViewSimulation2d*>(Frame()->GetSimulationView());
        ASSERT_NE(m_view, nullptr);
        ASSERT_GE(m_view->height(), 360) << "the main pane holds the origin and the bodies";
    }
    // A body on plane point (x, y), at client (250 + x, 300 - y) of the view.
    int Insert(const char* name, double x, double y) {
        const double scale = Doc()->GetDistanceScaleSI();
        CCelestialBody body;
        body.SetName(name);
        body.SetMass(7.3e22);
        body.SetPosition(CVector3(x * scale, 0.0, y * scale));
        return Doc()->GetEditor().InsertBody(body);
    }
    CCelestialBody Stored(int id) const {
        CCelestialBody body;
        EXPECT_EQ(Doc()->GetBodyCopyById(id, body), 0);
        return body;
    }
    QString UndoText() const { return Frame()->GetAction(CMainFrame::kEditUndo)->text(); }

    CViewSimulation2d* m_view = nullptr;
};

TEST_F(CMainFrameViewEdits, MainMenuCopyAndPasteThroughTheViewAreUndoneAsOneStep) {
    StartWith2d();
    Insert("Tierra", -60, -40);
    const int luna = Insert("Luna", 20, 20);
    viewmouse::Drag(m_view, QPoint(270, 280), {}); // a click: the active body
    ASSERT_EQ(Doc()->GetActiveBodyId(), luna);
    viewmouse::Move(m_view, QPoint(5, 5));
    Frame()->UpdateCommandStates();
    EXPECT_FALSE(Enabled(CMainFrame::kObjectPaste));

    Trigger(CMainFrame::kObjectCopy);
    EXPECT_EQ(m_view->GetCopiedBodyId(), luna);
    Frame()->UpdateCommandStates();
    EXPECT_TRUE(Enabled(CMainFrame::kObjectPaste));
    viewmouse::RightClick(m_view, QPoint(400, 200)); // where the paste goes; the menu is dismissed
    Trigger(CMainFrame::kObjectPaste);
    ASSERT_EQ(Doc()->GetBodyCount(), 3);
    CCelestialBody pasted;
    ASSERT_EQ(Doc()->GetBodyCopy(2, pasted), 0);
    EXPECT_EQ(m_view->PositionToPlane(pasted.GetPosition()), CVector2(150, 100));
    EXPECT_EQ(UndoText(), QStringLiteral("Deshacer Pegar Luna"));
    Frame()->UpdateCommandStates();
    EXPECT_FALSE(Enabled(CMainFrame::kObjectPaste)) << "the copy is used up";

    Trigger(CMainFrame::kEditUndo);
    EXPECT_EQ(Doc()->GetBodyCount(), 2);
    EXPECT_EQ(m_view->GetObjectCount(), 2);
    EXPECT_TRUE(m_sink->Messages().empty());
}

TEST_F(CMainFrameViewEdits, ADragIsOneStepThatPutsTheBodyBackInThePicture) {
    StartWith2d();
    const int tierra = Insert("Tierra", -60, -40);
    const CCelestialBody atStart = Stored(tierra);
    viewmouse::Drag(m_view, QPoint(190, 340), {QPoint(200, 330), QPoint(220, 320), QPoint(240, 310)});
    EXPECT_NE(Stored(tierra).GetPosition(), atStart.GetPosition());
    EXPECT_EQ(UndoText(), QStringLiteral("Deshacer Mover Tierra"));

    Trigger(CMainFrame::kEditUndo);
    EXPECT_EQ(Stored(tierra).GetPosition(), atStart.GetPosition());
    CBody2d object;
    ASSERT_TRUE(m_view->GetObjectCopy(tierra, object));
    EXPECT_EQ(m_view->PlaneToScreen(object.m_position), QPoint(190, 340));
    EXPECT_EQ(m_view->GetPicture().pixel(189, 339), qRgb(0, 255, 0));
    Trigger(CMainFrame::kEditRedo);
    EXPECT_EQ(m_view->PlaneToScreen(m_view->PositionToPlane(Stored(tierra).GetPosition())), QPoint(240, 310));
}

} // namespace
