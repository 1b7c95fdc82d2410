// The main window with the 3D view: the nudge keys reach it and the pan tool does not, its drags
// and nudges are undo steps, and a click during a run picks from the run's last picture.
#include "ShellTestSupport.h"

#include "document/CScenarioEditor.h"
#include "support_ui/ViewMouse.h"
#include "views/CPicker3d.h"
#include "views/CViewSimulation3d.h"

#include <QAction>
#include <QLocale>
#include <QTest>

#include <cmath>
#include <functional>

namespace {

class CMainFrameView3dEdits : public AppTest {
protected:
    void StartIn3d() {
        ASSERT_TRUE(Start());
        ASSERT_EQ(Frame()->SwitchMainView(CMainFrame::kViewSimulation3d), 0);
        m_view = qobject_cast<CViewSimulation3d*>(Frame()->GetSimulationView());
        ASSERT_NE(m_view, nullptr);
    }
    // A body with "Volumen" of radius one unit at scene point (x, y, z) of the document's scale.
    int Insert(const char* name, double x, double y, double z) {
        const double scale = Doc()->GetDistanceScaleSI();
        CCelestialBody body;
        body.SetName(name);
        body.SetMass(7.3e22);
        body.SetRadius(scale);
        body.SetVolume(1);
        body.SetColour(0x0000FF);
        body.SetPosition(CVector3(x * scale, y * scale, z * scale));
        return Doc()->GetEditor().InsertBody(body);
    }
    CCelestialBody Stored(int id) const {
        CCelestialBody body;
        EXPECT_EQ(Doc()->GetBodyCopyById(id, body), 0);
        return body;
    }
    // The client pixel of a scene point in the picture geometry (the run's when run).
    QPoint PixelOf(const CVector3& scene, bool run = false) const {
        const CPictureGeometry3d geometry = m_view->GetPictureGeometry(run);
        CVector3 window;
        EXPECT_TRUE(geometry.Project(scene, window));
        const double ratio = geometry.m_devicePixelRatio;
        return QPoint(int(std::floor(window.x / ratio)),
                      int(std::floor((geometry.m_viewport[3] - window.y) / ratio)));
    }
    QString UndoText() const { return Frame()->GetAction(CMainFrame::kEditUndo)->text(); }

    CViewSimulation3d* m_view = nullptr;
};

TEST_F(CMainFrameView3dEdits, TheNudgesAreOfferedWithTheThreeDViewAndThePanToolIsNot) {
    ASSERT_TRUE(Start());
    const int nudges[] = {CMainFrame::kMovePlusX,  CMainFrame::kMoveMinusX, CMainFrame::kMovePlusY,
                          CMainFrame::kMoveMinusY, CMainFrame::kMovePlusZ,  CMainFrame::kMoveMinusZ};
    struct Case {
        int view;
        bool nudge;
        bool pan;
    };
    for (const Case& c :
         {Case{CMainFrame::kViewSimulation2d, false, true}, Case{CMainFrame::kViewSimulation3d, true, false},
          Case{CMainFrame::kViewEnergy, false, false}}) {
        SCOPED_TRACE(c.view);
        ASSERT_EQ(Frame()->SwitchMainView(c.view), 0);
        for (int command : nudges) {
            EXPECT_EQ(Enabled(command), c.nudge) << command;
        }
        EXPECT_EQ(Enabled(CMainFrame::kToolPan), c.pan);
        EXPECT_EQ(Enabled(CMainFrame::kToolSelect), c.view != CMainFrame::kViewEnergy);
    }
}

TEST_F(CMainFrameView3dEdits, AltRightAtAScaleOfOneHundredKilometresMovesTheBodyOneHundredThousandMetres) {
    StartIn3d();
    CDistanceMeasure scale;
    scale.SetUnit(CDistanceMeasure::kKilometres);
    scale.SetValue(100.0);
    ASSERT_EQ(Doc()->SetDistanceScale(scale), 0);
    const int id = Insert("Luna", 0, 0, 0);
    m_view->RedrawNow();
    const QPoint at = PixelOf(CVector3(0, 0, 0));
    viewmouse::Press(m_view, at);
    viewmouse::Release(m_view, at);
    ASSERT_EQ(m_view->GetSelectedId(), id);
    const CVector3 before = Stored(id).GetPosition();
    // Active in this process whatever the other windows on the display do: shortcuts need it.
    QApplication::setActiveWindow(Frame());
    m_view->setFocus();
    QTest::keyClick(m_view, Qt::Key_Right, Qt::AltModifier);
    const CVector3 after = Stored(id).GetPosition();
    EXPECT_DOUBLE_EQ(after.x - before.x, 100000.0);
    EXPECT_EQ(after.y, before.y);
    EXPECT_EQ(after.z, before.z);
    // The key turned no camera: Alt with an arrow is the frame's command.
    EXPECT_EQ(m_view->GetCamera().GetEye().x, 5.0f);
    // One step, and undone it puts the body back.
    EXPECT_EQ(UndoText(), QStringLiteral("Deshacer Mover Luna"));
    Trigger(CMainFrame::kEditUndo);
    EXPECT_EQ(Stored(id).GetPosition(), before);
}

TEST_F(CMainFrameView3dEdits, ADragInSpaceIsOneUndoStep) {
    StartIn3d();
    const int id = Insert("Luna", 0, 0, 0);
    m_view->RedrawNow();
    const int steps = Frame()->GetUndoStack().count();
    const CVector3 before = Stored(id).GetPosition();
    const QPoint from = PixelOf(CVector3(0, 0, 0));
    viewmouse::Drag(m_view, from, {from + QPoint(1, 0), from + QPoint(10, 5), from + QPoint(30, 20)});
    ASSERT_NE(Stored(id).GetPosition(), before);
    EXPECT_EQ(Frame()->GetUndoStack().count(), steps + 1);
    EXPECT_EQ(UndoText(), QStringLiteral("Deshacer Mover Luna"));
    Trigger(CMainFrame::kEditUndo);
    EXPECT_EQ(Stored(id).GetPosition(), before);
    // A click moves nothing and leaves no step.
    viewmouse::Drag(m_view, from, {});
    EXPECT_EQ(Frame()->GetUndoStack().index(), steps);
}

TEST_F(CMainFrameView3dEdits, AClickDuringARunPicksFromTheRunsLastPictureWithoutDrawingHere) {
    StartIn3d();
    CDistanceMeasure scale;
    scale.SetUnit(CDistanceMeasure::kMetres);
    scale.SetValue(1.0e9);
    ASSERT_EQ(Doc()->SetDistanceScale(scale), 0);
    const int id = Insert("Sol", 0, 0, 0);
    CCelestialBody heavy = Stored(id);
    heavy.SetMass(2.0e30);
    Doc()->ModifyBody(heavy);
    Insert("Tierra", 150, 0, 0);
    m_view->RedrawNow();
    Trigger(CMainFrame::kRun);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_view->GetStatesDrawn() >= 3; }));
    const CPictureGeometry3d own = m_view->GetPictureGeometry(false);
    const QPoint at = PixelOf(CVector3(0, 0, 0), true);
    viewmouse::Press(m_view, at);
    viewmouse::Release(m_view, at);
    EXPECT_EQ(m_view->GetSelectedId(), id);
    EXPECT_EQ(Doc()->GetActiveBodyId(), id);
    // The user-interface thread drew no picture for the click.
    const CPictureGeometry3d after = m_view->GetPictureGeometry(false);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(after.m_modelView[i], own.m_modelView[i]);
    }
    // A nudge during the run changes the body by its id through the document.
    Trigger(CMainFrame::kMovePlusY);
    EXPECT_NEAR(Stored(id).GetPosition().y, 1.0e9, 1.0e7);
    Trigger(CMainFrame::kStop);
    EXPECT_EQ(Pane(0), QStringLiteral("Parado"));
}

} // namespace

namespace {

// The three numbers of a position text ("x y z unit"), as a status pane or the data page shows it.
CVector3 ShownNumbers(const QStringList& texts) {
    CVector3 out;
    double* parts[] = {&out.x, &out.y, &out.z};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        *parts[i] = QLocale::c().toDouble(texts.value(i), &ok);
        EXPECT_TRUE(ok) << texts.value(i).toStdString();
    }
    return out;
}

} // namespace

// Seen from the centre of mass, an edit of another body moves the frame: the status bar's
// position pane shows the active body against the frame the edit leaves, as the data page does.
TEST_F(CMainFrameView3dEdits, TheStatusBarShowsTheActiveBodyOnTheFrameAnEditMoved) {
    ASSERT_TRUE(Start({QStringLiteral(RUVO_SOURCE_DIR "/examples/tierra-luna.rvm")}));
    ASSERT_EQ(Frame()->SwitchMainView(CMainFrame::kViewSimulation3d), 0);
    m_view = qobject_cast<CViewSimulation3d*>(Frame()->GetSimulationView());
    ASSERT_NE(m_view, nullptr);
    const auto idOf = [&](const char* name) {
        for (const CCelestialBody& body : CopyBodies(*Doc())) {
            if (std::string(body.GetNameText()) == name) {
                return body.GetId();
            }
        }
        return -1;
    };
    const int earth = idOf("Tierra");
    const int satellite = idOf("satellite");
    ASSERT_GE(earth, 0);
    ASSERT_GE(satellite, 0);
    Doc()->SetReferenceFrame(1, -1);
    Doc()->SetActiveBodyById(satellite);
    m_view->Select(earth, 1);

    struct Case {
        const char* name;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"Alt+Derecha, Alt+Derecha, Alt+Arriba",
         [&] {
             Trigger(CMainFrame::kMovePlusX);
             Trigger(CMainFrame::kMovePlusX);
             Trigger(CMainFrame::kMovePlusY);
         }},
        {"Deshacer", [&] { Trigger(CMainFrame::kEditUndo); }},
        {"Pegar",
         [&] {
             m_view->OnEditCopy();
             m_view->OnEditPaste();
         }},
        {"Propiedades",
         [&] {
             CCelestialBody moved = Stored(earth);
             moved.SetPosition(moved.GetPosition() + CVector3(2.0e7, -1.0e7, 3.0e7));
             EXPECT_EQ(0, Doc()->GetEditor().ModifyBody(moved));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString before = Pane(CMainFrame::kPaneBodyPosition);
        c.act();
        const QStringList pane = Pane(CMainFrame::kPaneBodyPosition).split(QLatin1Char(' '));
        ASSERT_EQ(pane.size(), 4);
        EXPECT_NE(pane.join(QLatin1Char(' ')).toStdString(), before.toStdString())
            << "the edit moved the frame";
        const CPageDataObject* page = Frame()->GetDataPage();
        const QStringList fields = {page->GetFieldText(CPageDataObject::kX),
                                    page->GetFieldText(CPageDataObject::kY),
                                    page->GetFieldText(CPageDataObject::kZ)};
        // The frame as a fresh look at the bodies finds it.
        Engine().RecomputeFrame(nullptr);
        CVector3 expected;
        Engine().AbsoluteToFramePosition(Stored(satellite).GetPosition(), expected);
        expected /= 1000.0; // the file's distance scale is in km
        const CVector3 shown = ShownNumbers(pane);
        const CVector3 onPage = ShownNumbers(fields);
        EXPECT_NEAR(shown.x, expected.x, 0.006);
        EXPECT_NEAR(shown.y, expected.y, 0.006);
        EXPECT_NEAR(shown.z, expected.z, 0.006);
        EXPECT_EQ(shown, onPage);
    }
    EXPECT_TRUE(m_sink->Messages().empty());
}
