/*
 * Tests the main window as a whole: its menus, toolbars, status panes, splitter and keys, and how
 * commands given there reach the document, the engine and the view in the main pane. Each test
 * starts the window, acts by triggering a command, pressing a key or changing the document, and
 * compares what the window shows with the state behind it. Where command states must be current, a
 * test calls UpdateCommandStates() or emits a menu's aboutToShow(), as opening it would. The
 * layout and locale fixtures are plain aliases that only name their group; the command fixture
 * adds Press().
 */
#include "ShellTestSupport.h"

#include "graphs/CGraphWnd.h"
#include "graphs/CGraphicView.h"
#include "views/CRuvo01View.h"

#include <QAction>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <functional>

namespace {

using CMainFrameLayout = AppTest;

// Keys reach window shortcuts only in the active window. Other tests' windows may share the
// display and take the focus at any time, so the frame is made the active window right before
// each key, without waiting for the display server.
class CMainFrameCommands : public AppTest {
protected:
    // The target receives the key event, while the frame is what has to be active. If it is not,
    // the assertion returns from here and no key is sent.
    void Press(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QApplication::setActiveWindow(Frame());
        ASSERT_TRUE(Frame()->isActiveWindow());
        QTest::keyClick(target, key, modifiers);
    }
};
using CMainFrameLocale = AppTest;

// One line per visible item: "text", "-" for a separator, ">text" for a submenu whose items follow
// and "<" where it ends; an item available at start-up carries a trailing "+".
QStringList DescribeMenu(const QMenu* menu) {
    // Recursion puts a submenu's lines into the same flat list: a submenu "&A" with one enabled
    // item "B" gives ">&A", "B+", "<".
    QStringList lines;
    for (QAction* action : menu->actions()) {
        if (!action->isVisible()) {
            continue;
        }
        if (action->isSeparator()) {
            lines << "-";
        } else if (action->menu()) {
            // A submenu's title gets no "+" whether it is enabled or not, so its own availability
            // is not part of the description.
            lines << ">" + action->text();
            lines << DescribeMenu(action->menu());
            lines << "<";
        } else {
            lines << action->text() + (action->isEnabled() ? "+" : "");
        }
    }
    return lines;
}

TEST_F(CMainFrameLayout, TheMenuBarHoldsEveryItemInPlace) {
    ASSERT_TRUE(Start());
    struct Menu {
        QString title;
        QStringList items;
    };
    // The state for an empty document in the 3D view. "&Mover" has no "+" because the pan tool
    // belongs to the 2D view, and "&Rastro" has none because there are no bodies yet. A new, moved
    // or renamed item has to be entered here too.
    const Menu expected[] = {
        {"&Fichero",
         {"&Nuevo+",
          "&Abrir+",
          "Sistema solar en una &fecha...+",
          ">&Ejemplos",
          "Sistema solar+",
          "Tierra y Luna+",
          "Ocho: tres cuerpos en coreografía+",
          "Estrella doble con planeta+",
          "Júpiter y sus lunas galileanas+",
          "Cometa+",
          "Troyanos+",
          "Cúmulo de 1000 cuerpos+",
          "<",
          "-",
          "&Grabar+",
          "Grabar &Como+",
          "-",
          "&Imprimir+",
          "-",
          "&Salir+"}},
        {"&Vistas",
         {"&2D+", "&3D+", "-", "Ajustar a la &ventana+", "-", ">&Gráficas", "&Energía+", "&Translación+",
          "&Rotación+", "<", "-", "&Seleccionar+", "A&cercar+", "A&lejar+", "&Mover"}},
        {"&Objeto",
         {"&Insertar+", "&Modificar+", "&Borrar+", "-", "&Copiar+", "&Pegar", "-", "&Activo+", "-",
          "Deshacer", "Rehacer"}},
        {"&Simulación",
         {"&Ejecutar+", "&Pausa+", "Pa&rar+", "Pa&so a paso", "-", "&Grabacion+", "-",
          "Establecer Objetos &Iniciales+", "-", ">&Velocidad", "&Máxima+", "&1000 pasos por segundo+",
          "1&00 pasos por segundo+", "10 &pasos por segundo+", "-", "Más &rápida+", "Más &lenta+", "<"}},
        {"O&pciones",
         {"&Simulación+", "&Rastro", "&Nombres+", "&Colisiones: fusionar+", "-", "&Ver Escalas+"}},
    };
    const QList<QAction*> menus = Frame()->menuBar()->actions();
    // Must hold before the loop, which uses one index for both lists.
    ASSERT_EQ(menus.size(), static_cast<qsizetype>(std::size(expected)));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].title.toStdString());
        QMenu* menu = menus[static_cast<qsizetype>(i)]->menu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->title(), expected[i].title);
        // Availability is what the menu computes as it opens.
        emit menu->aboutToShow();
        EXPECT_EQ(DescribeMenu(menu), expected[i].items);
        // Only the view the window opens on carries a mark.
        for (QAction* action : menu->actions()) {
            // Looks at the menu's direct items only; the speed setting that is checked from the
            // start sits in a submenu and is not counted.
            EXPECT_EQ(action->isChecked(), action == Frame()->GetAction(CMainFrame::kViewSimulation3d))
                << action->text().toStdString();
        }
    }
}

TEST_F(CMainFrameLayout, ToolbarsShowOurImagesAndTheCommandNames) {
    ASSERT_TRUE(Start());
    struct Bar {
        // The number GetToolBar() finds the bar by.
        int resource;
        QSize image;
        std::vector<int> commands; // 0: a separator
        QStringList tips;
    };
    // Commands and tips run in parallel, so a separator takes a place in both: 0 among the
    // commands and an empty tip, as in the fourth place of the first bar.
    const Bar bars[] = {
        {128,
         QSize(16, 15),
         {CMainFrame::kFileNewScenario, CMainFrame::kFileOpenScenario, CMainFrame::kFileSaveScenario, 0,
          CMainFrame::kFilePrint, CMainFrame::kAppAbout},
         {"Nuevo", "Abrir", "Grabar", "", "Imprimir", "Acerca de"}},
        {134,
         QSize(16, 17),
         {CMainFrame::kToolSelect, CMainFrame::kToolZoomIn, CMainFrame::kToolZoomOut,
          CMainFrame::kViewFitToWindow, CMainFrame::kToolPan},
         {"Seleccionar", "Acercar", "Alejar", "Ajustar a la ventana", "Mover"}},
        {136,
         QSize(16, 15),
         {CMainFrame::kRecord, CMainFrame::kRunButton, CMainFrame::kStepOnce, CMainFrame::kStopButton,
          CMainFrame::kPause},
         {"Grabacion", "Ejecutar", "Paso a paso", "Parar", "Pausa"}},
    };
    // Starts below 0 so that a first bar at the very left edge passes.
    int previousRight = -1;
    for (const Bar& bar : bars) {
        SCOPED_TRACE(bar.resource);
        QToolBar* toolBar = Frame()->GetToolBar(bar.resource);
        ASSERT_NE(toolBar, nullptr);
        EXPECT_EQ(toolBar->iconSize(), bar.image);
        EXPECT_EQ(Frame()->toolBarArea(toolBar), Qt::TopToolBarArea);
        // All three in one row, each to the right of the one before.
        EXPECT_GT(toolBar->geometry().left(), previousRight);
        // What is kept is the left edge, so the check is on the order of the bars in the row and
        // not on their overlapping.
        previousRight = toolBar->geometry().left();
        const QList<QAction*> actions = toolBar->actions();
        ASSERT_EQ(actions.size(), static_cast<qsizetype>(bar.commands.size()));
        for (std::size_t i = 0; i < bar.commands.size(); ++i) {
            QAction* action = actions[static_cast<qsizetype>(i)];
            if (bar.commands[i] == 0) {
                EXPECT_TRUE(action->isSeparator());
                continue;
            }
            // The same QAction object as the frame's, not a copy, so that enabling or checking the
            // command shows on the button as well.
            EXPECT_EQ(action, Frame()->GetAction(bar.commands[i]));
            EXPECT_EQ(action->toolTip(), bar.tips[static_cast<qsizetype>(i)]);
            const QImage image = action->icon().pixmap(bar.image).toImage();
            // QIcon may hand out a smaller pixmap than the one asked for, so an equal size shows
            // that the image really has that size available.
            EXPECT_EQ(image.size(), bar.image) << bar.commands[i];
            auto* button = qobject_cast<QToolButton*>(toolBar->widgetForAction(action));
            ASSERT_NE(button, nullptr);
            // Recording and pause are states that stay on, so their buttons stay down; the others
            // act once.
            EXPECT_EQ(button->isCheckable(),
                      bar.commands[i] == CMainFrame::kRecord || bar.commands[i] == CMainFrame::kPause);
        }
    }
}

TEST_F(CMainFrameLayout, StatusPanesAreAtLeastTheirWidthAndGrowToFitTheirText) {
    ASSERT_TRUE(Start());
    // Indexed by pane number, so the order and the count have to follow the panes.
    const int widths[] = {80, 50, 150, 100, 100};
    for (int i = 0; i < CMainFrame::kPaneCount; ++i) {
        QLabel* pane = Frame()->GetPane(i);
        ASSERT_NE(pane, nullptr);
        EXPECT_GE(pane->width(), widths[i]) << i;
        // Two pixels are left over the nominal width: pane 0 may measure 80 to 82.
        EXPECT_LE(pane->width(), widths[i] + 2) << i;
        EXPECT_EQ(pane->frameShape() == QFrame::NoFrame, i == CMainFrame::kPaneBodyName) << i;
    }
    // A long name makes pane 1 wider than its 50 pixels.
    CCelestialBody body =
        MakeBody("Cometa de periodo largo con nombre muy extenso", 1e10, CVector3(), CVector3());
    const int id = Doc()->InsertBody(body);
    Doc()->SetActiveBodyById(id);
    QApplication::processEvents();
    QLabel* name = Frame()->GetPane(CMainFrame::kPaneBodyName);
    EXPECT_EQ(name->text(), QString::fromUtf8(body.GetNameText()));
    // The layout follows the new text in the event loop, hence the wait. The needed width comes
    // from the label's own font, so the check does not depend on which font the machine has.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return name->width() >= QFontMetrics(name->font()).horizontalAdvance(name->text()); }));
    // Shows that the text really needed more than the nominal width; with a short name the wait
    // above would pass without any growth.
    EXPECT_GT(name->width(), 50);
}

TEST_F(CMainFrameLocale, TheActiveBodyFillsPanesOneAndTwoWithAPointAsDecimalSeparator) {
    ASSERT_TRUE(Start());
    CDistanceMeasure km;
    km.SetUnit(CDistanceMeasure::kKilometres);
    // The value is the scale of the drawing. It does not enter the position text, which takes only
    // the unit from here.
    km.SetValue(100);
    EXPECT_EQ(0, Doc()->SetDistanceScale(km));
    CCelestialBody earth = MakeBody("Tierra", 5.97e24, CVector3(1.496e11, 0, 0), CVector3(0, 0, 29790));
    const int id = Doc()->InsertBody(earth);
    Doc()->SetActiveBodyById(id);
    EXPECT_EQ(Pane(1), QStringLiteral("Tierra"));
    // 1.496e11 m divided by 1000 is 149600000.00 km, written without digit grouping and with a
    // point whatever the locale.
    EXPECT_EQ(Pane(2), QStringLiteral("149600000.00 0.00 0.00 km"));
    EXPECT_EQ(Pane(3), QStringLiteral("Origen Absoluto"));
    // Relative to the body itself, it sits at the origin.
    Doc()->SetReferenceFrame(2, id);
    // Refreshed by hand, so the check does not depend on the frame change announcing itself.
    Frame()->RefreshStatusBar();
    EXPECT_EQ(Pane(2), QStringLiteral("0.00 0.00 0.00 km"));
    EXPECT_EQ(Pane(3), QStringLiteral("Origen Tierra"));
    CTimeMeasure days;
    days.SetUnit(CTimeMeasure::kDays);
    days.SetValue(1);
    EXPECT_EQ(0, Doc()->SetTimeDisplayUnit(days));
    // The time has a refresh of its own, apart from RefreshStatusBar().
    Frame()->RefreshTimePane();
    EXPECT_EQ(Pane(4), QStringLiteral("0.00 dia"));
}

// The status bar and the data page show the active body's position through one rounding rule:
// the same texts for ties, near-ties and a value of twenty digits.
TEST_F(CMainFrameLocale, TheStatusBarAndTheDataPageRoundThePositionAlike) {
    ASSERT_TRUE(Start());
    CDistanceMeasure metres;
    metres.SetUnit(CDistanceMeasure::kMetres);
    metres.SetValue(1);
    ASSERT_EQ(Doc()->SetDistanceScale(metres), 0);
    struct Case {
        CVector3 position; // metres
        const char* x;
        const char* y;
        const char* z;
    };
    // 0.125 and 0.375 are exact in binary, so they are true ties and go to the even digit: 0.12
    // and 0.38. 0.135 and -0.005 are stored slightly farther from zero than written and round
    // outwards, to 0.14 and -0.01. -2.5e-3 rounds to zero and keeps its sign. The large value is
    // printed with all the digits of the stored double.
    const Case cases[] = {
        {CVector3(0.125, 0.135, -0.005), "0.12", "0.14", "-0.01"},
        {CVector3(1.2345678901234567e19, 0.375, -2.5e-3), "12345678901234567168.00", "0.38", "-0.00"},
    };
    CCelestialBody probe = MakeBody("Sonda", 1.0, CVector3(), CVector3());
    const int id = Doc()->InsertBody(probe);
    Doc()->SetActiveBodyById(id);
    const CPageDataObject* page = Frame()->GetDataPage();
    ASSERT_NE(page, nullptr);
    for (const Case& c : cases) {
        CCelestialBody body;
        // Works on a copy that carries the body's id; ModifyBody() puts it back, so the same
        // active body moves from case to case.
        ASSERT_EQ(Doc()->GetBodyCopyById(id, body), 0);
        body.SetPosition(c.position);
        ASSERT_EQ(Doc()->ModifyBody(body), 0);
        Frame()->RefreshStatusBar();
        Frame()->RefreshDataPage();
        // The pane joins the three texts with single spaces and ends with the unit name, while the
        // data page holds each in a field of its own.
        EXPECT_EQ(Pane(2).toStdString(), std::string(c.x) + " " + c.y + " " + c.z + " Metros");
        EXPECT_EQ(page->GetFieldText(CPageDataObject::kX).toStdString(), c.x);
        EXPECT_EQ(page->GetFieldText(CPageDataObject::kY).toStdString(), c.y);
        EXPECT_EQ(page->GetFieldText(CPageDataObject::kZ).toStdString(), c.z);
    }
}

TEST_F(CMainFrameLayout, SwitchingTheMainViewKeepsTheDataPageBelowAtItsHeight) {
    ASSERT_TRUE(Start());
    QSplitter* splitter = Frame()->GetSplitter();
    QWidget* before = Frame()->GetMainView();
    // Measured before the splitter is disturbed; this is the height the switch has to restore.
    const int natural = Frame()->GetDataPage()->sizeHint().height();
    // The user drags the data page almost shut; a switch gives it its height back.
    splitter->setSizes({splitter->height() - 5, 5});
    Trigger(CMainFrame::kViewSimulation2d);
    // The switch puts a new widget in the pane. Of the old one only the address is compared, so
    // nothing is called on it here.
    EXPECT_NE(Frame()->GetMainView(), before);
    EXPECT_EQ(splitter->widget(0), Frame()->GetMainView());
    EXPECT_EQ(splitter->widget(1), Frame()->GetDataPane());
    // The page sits inside a pane of its own: the splitter holds the pane, the pane holds the
    // page, and a switch must leave both in place.
    EXPECT_EQ(Frame()->GetDataPane()->widget(), Frame()->GetDataPage());
    EXPECT_EQ(splitter->sizes().value(1), natural);
    EXPECT_EQ(Frame()->focusWidget(), Frame()->GetMainView());
    // A command that names no view leaves the pane as it is.
    QWidget* current = Frame()->GetMainView();
    // An existing command that is not a view is refused with -1, and the view shown stays the very
    // same object.
    EXPECT_EQ(Frame()->SwitchMainView(CMainFrame::kObjectInsert), -1);
    EXPECT_EQ(Frame()->GetMainView(), current);
}

// After a recorded run each "Gráficas" item puts its panel in the main pane on that recording;
// a panel draws no run, so the run controls and "&Pegar" go while it is there.
TEST_F(CMainFrameCommands, EachGraphItemShowsItsPanelOnTheRecordedRun) {
    ASSERT_TRUE(Start());
    ASSERT_EQ(Doc()->LoadScenario(RUVO_SOURCE_DIR "/examples/sistema-solar.rvm"), 0);
    // Switched on before the first step, so that the three steps leave three records; the scroll
    // bar and the sample count below rely on that number.
    Engine().SetRecording(1);
    for (int step = 0; step < 3; ++step) {
        ASSERT_EQ(Engine().StepOnce(), 0);
    }
    const struct {
        int command;
        const char* panel;
    } items[] = {{CMainFrame::kViewEnergy, "CGraphicEnergyView"},
                 {CMainFrame::kViewTranslation, "CGraphicTranslationView"},
                 {CMainFrame::kViewRotation, "CGraphicRotationView"}};
    for (const auto& item : items) {
        SCOPED_TRACE(item.panel);
        // The scenario and the steps went straight to the document and the engine, so the commands
        // are brought up to date before one is triggered.
        Frame()->UpdateCommandStates();
        Trigger(item.command);
        auto* panel = qobject_cast<CGraphicView*>(Frame()->GetMainView());
        ASSERT_NE(panel, nullptr);
        // The cast accepts any graph panel, so the class name is what tells the three apart.
        EXPECT_STREQ(panel->metaObject()->className(), item.panel);
        EXPECT_EQ(Frame()->GetSplitter()->widget(1), Frame()->GetDataPane());
        EXPECT_EQ(Frame()->GetDataPane()->widget(), Frame()->GetDataPage());
        EXPECT_EQ(panel->GetBodyList()->count(), 10);
        EXPECT_EQ(panel->GetHorizontalBar()->maximum(), 3);
        for (int command : {CMainFrame::kRun, CMainFrame::kRunButton, CMainFrame::kPause, CMainFrame::kStop,
                            CMainFrame::kStopButton, CMainFrame::kStepOnce, CMainFrame::kRecord,
                            CMainFrame::kObjectPaste, CMainFrame::kFilePrint}) {
            EXPECT_FALSE(Frame()->GetAction(command)->isEnabled()) << command;
        }
        // The way back to a drawing view has to stay open while the run controls are off.
        EXPECT_TRUE(Frame()->GetAction(CMainFrame::kViewSimulation2d)->isEnabled());
        ASSERT_EQ(panel->SelectBody(3), 0); // Tierra
        panel->OnGenerate();
        EXPECT_EQ(panel->GetPlot(0)->GetCount(0), 3) << "one sample per record";
    }
    Trigger(CMainFrame::kViewSimulation2d);
    EXPECT_TRUE(Frame()->GetAction(CMainFrame::kRun)->isEnabled());
}

TEST_F(CMainFrameCommands, ToolCommandsReachTheViewInTheMainPane) {
    ASSERT_TRUE(Start());
    // The pan tool is the plane's: the 2D view has it.
    ASSERT_EQ(Frame()->SwitchMainView(CMainFrame::kViewSimulation2d), 0);
    auto* view = qobject_cast<CRuvo01View*>(Frame()->GetMainView());
    ASSERT_NE(view, nullptr);
    Trigger(CMainFrame::kToolZoomOut);
    // A zoom step is a tenth of the current scale. Out from 0.005 gives 0.0055, and in again takes
    // 0.00055 off, leaving 0.00495: the two do not cancel out.
    EXPECT_DOUBLE_EQ(Doc()->GetDistanceScale().GetValue(), 0.005 + 0.0005);
    Trigger(CMainFrame::kToolZoomIn);
    EXPECT_DOUBLE_EQ(Doc()->GetDistanceScale().GetValue(), 0.0055 - 0.00055);
    Trigger(CMainFrame::kToolPan);
    EXPECT_EQ(view->GetToolMode(), CRuvo01View::kToolPan);
    Trigger(CMainFrame::kToolSelect);
    EXPECT_EQ(view->GetToolMode(), CRuvo01View::kToolSelect);
}

TEST_F(CMainFrameCommands, RastroIsForTheBodiesThereAndThoseInsertedLater) {
    ASSERT_TRUE(Start());
    QAction* trail = Frame()->GetAction(CMainFrame::kOptionsTrail);
    EXPECT_FALSE(trail->isEnabled());
    InsertSolarBodies(*Doc());
    // No refresh is called here: inserting bodies has to enable the command by itself.
    EXPECT_TRUE(trail->isEnabled());

    trail->trigger();
    EXPECT_TRUE(trail->isChecked());
    EXPECT_EQ(Doc()->GetTrailOption(), 1);
    CCelestialBody later = MakeBody("Luna", 7.3e22, CVector3(1.5e11, 0, 3.8e8), CVector3(1000, 0, 29790));
    EXPECT_GE(Doc()->InsertBody(later), 0);
    // Includes the body inserted after the option was set, which must have picked the trail up on
    // insertion.
    for (const CCelestialBody& body : CopyBodies(*Doc())) {
        EXPECT_EQ(body.GetTrail(), 1) << body.GetNameText();
    }

    // A trail switched off for one body comes back when the menu opens: the option rules.
    CCelestialBody first;
    // GetBodyCopy() goes by position in the list, unlike GetBodyCopyById().
    ASSERT_EQ(Doc()->GetBodyCopy(0, first), 0);
    first.SetTrail(0);
    Doc()->ModifyBody(first);
    QMenu* options = Frame()->menuBar()->actions().value(4)->menu();
    ASSERT_NE(options, nullptr);
    // Stands for opening the menu, which writes the option, still 1, back to the bodies.
    emit options->aboutToShow();
    // Read again because the earlier copy does not follow the document.
    ASSERT_EQ(Doc()->GetBodyCopy(0, first), 0);
    EXPECT_EQ(first.GetTrail(), 1);

    trail->trigger();
    EXPECT_FALSE(trail->isChecked());
    for (const CCelestialBody& body : CopyBodies(*Doc())) {
        EXPECT_EQ(body.GetTrail(), 0) << body.GetNameText();
    }
}

TEST_F(CMainFrameCommands, NombresIsAnOptionOfTheDocumentOffAtFirst) {
    ASSERT_TRUE(Start());
    QAction* names = Frame()->GetAction(CMainFrame::kOptionsNames);
    EXPECT_TRUE(names->isCheckable());
    EXPECT_FALSE(names->isChecked());
    EXPECT_EQ(Doc()->GetNamesOption(), 0);
    names->trigger();
    EXPECT_TRUE(names->isChecked());
    EXPECT_EQ(Doc()->GetNamesOption(), 1);
    names->trigger();
    EXPECT_EQ(Doc()->GetNamesOption(), 0);
    // The check follows the document when the commands' states are refreshed.
    Doc()->SetNamesOption(1);
    Frame()->UpdateCommandStates();
    EXPECT_TRUE(names->isChecked());
}

TEST_F(CMainFrameCommands, AcceleratorsReachTheScenarioCommands) {
    ASSERT_TRUE(Start());
    ScriptedChooser chooser;
    // The scripted chooser answers in place of a file dialog and counts the requests, so a key
    // that reaches its command shows up as a count.
    Frame()->SetFileChooser(&chooser);

    Press(Frame(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(chooser.Opens(), 1);
    // A new scenario has no name yet: Ctrl+G asks for one.
    Press(Frame(), Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(chooser.Saves(), 1);

    // Ctrl+N gives the scenario a new document's title and scales and keeps its bodies.
    InsertSolarBodies(*Doc());
    CDistanceMeasure km;
    km.SetUnit(CDistanceMeasure::kKilometres);
    km.SetValue(7);
    // Any scale other than a new document's would do; it makes the reset to 0.005 UA below
    // visible.
    EXPECT_EQ(0, Doc()->SetDistanceScale(km));
    // "No" lets the command go on without saving; with kCancel there would be no new title or
    // scale to look at.
    m_sink->SetAnswer(CMessageSink::kNo);
    Press(Frame(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(m_sink->Questions(), std::vector<std::string>{"¿Desea guardar los cambios en [Nuevo]?"});
    EXPECT_EQ(Doc()->GetBodyCount(), 3);
    EXPECT_STREQ(Doc()->GetDistanceScale().GetUnitNameText(), "UA");
    EXPECT_DOUBLE_EQ(Doc()->GetDistanceScale().GetValue(), 0.005);
    EXPECT_EQ(Frame()->windowTitle(), QStringLiteral("[Nuevo] - ruvo01"));
}

TEST_F(CMainFrameCommands, F6MovesTheFocusBetweenThePanes) {
    ASSERT_TRUE(Start());
    Frame()->GetMainView()->setFocus();
    Press(Frame()->GetMainView(), Qt::Key_F6);
    // Asks the frame for its own focus widget, which holds even when another window on the display
    // has the focus.
    EXPECT_EQ(Frame()->focusWidget(), Frame()->GetDataPage());
    Press(Frame()->GetDataPage(), Qt::Key_F6, Qt::ShiftModifier);
    EXPECT_EQ(Frame()->focusWidget(), Frame()->GetMainView());
}

// A recording, a run, a pause, a single step, a stop and a zoom, all from keys on the window.
TEST_F(CMainFrameCommands, ARunAStepARecordingAndAZoomFromTheKeyboardAlone) {
    ASSERT_TRUE(Start());
    InsertSolarBodies(*Doc());
    ASSERT_EQ(Frame()->SwitchMainView(CMainFrame::kViewSimulation2d), 0);
    QWidget* view = Frame()->GetMainView();
    // Recording goes on before the run, because the wait below counts the records the run leaves.
    Press(view, Qt::Key_F9);
    EXPECT_TRUE(Frame()->GetAction(CMainFrame::kRecord)->isChecked());
    EXPECT_EQ(Engine().GetRecording(), 1);
    Press(view, Qt::Key_F5);
    EXPECT_TRUE(Frame()->IsRunInProgress());
    EXPECT_EQ(Pane(CMainFrame::kPaneRunState), QStringLiteral("Simulando..."));
    // The wait runs the event loop, which lets the run advance; the limit is 30 s.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Engine().GetHistoryCount() >= 3; }, 30000));
    Press(view, Qt::Key_F7);
    EXPECT_FALSE(Frame()->IsRunInProgress());
    EXPECT_EQ(Pane(CMainFrame::kPaneRunState), QStringLiteral("Pausa"));
    // Both figures are taken once the run is paused, so they stand still until F8 adds to them.
    const double paused = Engine().GetSimulatedTime();
    const int records = Engine().GetHistoryCount();
    Press(view, Qt::Key_F8);
    // One step is 3600 s of simulated time, the document's time step here, and leaves one record
    // while recording is on.
    EXPECT_DOUBLE_EQ(Engine().GetSimulatedTime(), paused + 3600.0);
    EXPECT_EQ(Engine().GetHistoryCount(), records + 1);
    Press(view, Qt::Key_F7); // goes on: a paused run is not stopped, it is resumed first
    EXPECT_TRUE(Frame()->IsRunInProgress());
    // F5 starts a run and the same key with Shift ends it; the state text then differs from that
    // of a pause.
    Press(view, Qt::Key_F5, Qt::ShiftModifier);
    EXPECT_FALSE(Frame()->IsRunInProgress());
    EXPECT_EQ(Pane(CMainFrame::kPaneRunState), QStringLiteral("Parado"));
    Press(view, Qt::Key_F9);
    EXPECT_EQ(Engine().GetRecording(), 0);

    const double scale = Doc()->GetDistanceScale().GetValue();
    Press(view, Qt::Key_Plus, Qt::ControlModifier);
    // Each zoom works on the scale the last one left: from s to 0.9 s, then 0.81 s, and out again
    // to 0.891 s.
    const double nearer = scale - scale / 10.0;
    EXPECT_DOUBLE_EQ(Doc()->GetDistanceScale().GetValue(), nearer);
    Press(view, Qt::Key_Equal, Qt::ControlModifier); // the same key without Shift
    const double nearer2 = nearer - nearer / 10.0;
    EXPECT_DOUBLE_EQ(Doc()->GetDistanceScale().GetValue(), nearer2);
    Press(view, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(Doc()->GetDistanceScale().GetValue(), nearer2 + nearer2 / 10.0);
    EXPECT_EQ(m_sink->Messages(), std::vector<std::string>{});
}

// Alt and a menu's letter open it; an item's letter then chooses it.
TEST_F(CMainFrameCommands, TheMenusLettersReachTheirItems) {
    ASSERT_TRUE(Start());
    InsertSolarBodies(*Doc());
    // The fourth menu of the bar, counted from 0; the order is the one the menu bar test fixes.
    QMenu* simulation = Frame()->menuBar()->actions().value(3)->menu();
    ASSERT_NE(simulation, nullptr);
    Press(Frame()->GetMainView(), Qt::Key_S, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return simulation->isVisible(); }));
    // Sent to the open menu and without Alt, since a popup menu takes bare letters itself.
    QTest::keyClick(simulation, Qt::Key_G);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !simulation->isVisible(); }));
    EXPECT_EQ(Engine().GetRecording(), 1) << "\"&Grabacion\" switched the recording on";
    EXPECT_TRUE(Frame()->GetAction(CMainFrame::kRecord)->isChecked());
}

// The letter of each item, and of each menu in the bar, is its own: Alt+letter then acts at once
// instead of cycling between two items. Every key reaches one command, and the menus show them.
TEST_F(CMainFrameLayout, EveryItemHasALetterOfItsOwnAndEveryKeyOneCommand) {
    ASSERT_TRUE(Start());
    // Undo and redo name the step they take back; the examples are titles.
    const QList<QAction*> unlettered = {Frame()->GetAction(CMainFrame::kEditUndo),
                                        Frame()->GetAction(CMainFrame::kEditRedo)};
    // A std::function rather than a plain lambda, because it calls itself for submenus.
    std::function<void(const QList<QAction*>&, const QString&)> check = [&](const QList<QAction*>& items,
                                                                            const QString& where) {
        // One map for each level: the same letter may serve in two different menus, but not twice
        // in one.
        QMap<QChar, QString> letters;
        for (QAction* action : items) {
            if (action->isSeparator() || !action->isVisible()) {
                continue;
            }
            const QKeySequence letter = QKeySequence::mnemonic(action->text());
            if (letter.isEmpty()) {
                // The examples are recognised by the exact text of their submenu, ampersand
                // included, which is passed down as "where".
                EXPECT_TRUE(unlettered.contains(action) || where == QStringLiteral("&Ejemplos"))
                    << where.toStdString() << ": " << action->text().toStdString() << " has no letter";
            } else {
                // mnemonic() gives Alt plus the letter. Taking the key alone drops the modifier,
                // so "&Velocidad" yields "V", and upper case makes the comparison ignore case.
                const QChar key = QKeySequence(letter[0].key()).toString().at(0).toUpper();
                EXPECT_FALSE(letters.contains(key))
                    << where.toStdString() << ": " << action->text().toStdString() << " and "
                    << letters.value(key).toStdString() << " share " << QString(key).toStdString();
                letters.insert(key, action->text());
            }
            if (action->menu()) {
                check(action->menu()->actions(), action->text());
            }
        }
    };
    check(Frame()->menuBar()->actions(), QStringLiteral("la barra"));

    // The keys as the menus show them beside the items.
    const std::pair<int, const char*> keys[] = {
        {CMainFrame::kFileOpenScenario, "Ctrl+A"},
        {CMainFrame::kFileSaveScenario, "Ctrl+G"},
        {CMainFrame::kFilePrint, "Ctrl+P"},
        {CMainFrame::kRun, "F5"},
        {CMainFrame::kPause, "F7"},
        {CMainFrame::kStop, "Shift+F5"},
        {CMainFrame::kStepOnce, "F8"},
        {CMainFrame::kRecord, "F9"},
        {CMainFrame::kToolZoomIn, "Ctrl++"},
        {CMainFrame::kToolZoomOut, "Ctrl+-"},
        {CMainFrame::kEditUndo, "Ctrl+Z"},
        {CMainFrame::kEditRedo, "Ctrl+Y"},
    };
    QList<QAction*> inMenus;
    std::function<void(const QMenu*)> collect = [&](const QMenu* menu) {
        for (QAction* action : menu->actions()) {
            // The action that opens a submenu is collected as well as the items inside it.
            inMenus << action;
            if (action->menu()) {
                collect(action->menu());
            }
        }
    };
    for (QAction* top : Frame()->menuBar()->actions()) {
        collect(top->menu());
    }
    for (const auto& [command, key] : keys) {
        SCOPED_TRACE(key);
        QAction* action = Frame()->GetAction(command);
        // A key is shown to the user only beside a menu item, so an action that lived on a toolbar
        // alone would fail here.
        EXPECT_TRUE(inMenus.contains(action)) << action->text().toStdString();
        // The portable form does not change with the language or the platform, unlike the text
        // shown in the menu.
        EXPECT_EQ(action->shortcut().toString(QKeySequence::PortableText).toStdString(), key);
    }
    // Two commands on one key would leave both deaf to it.
    QMap<QString, QString> owners;
    // Searches all actions under the frame, not just those in menus, since a clash with a hidden
    // one silences the key too.
    for (QAction* action : Frame()->findChildren<QAction*>()) {
        // Goes through the full list of keys, so a command's second key is held to the same rule
        // as its first.
        for (const QKeySequence& key : action->shortcuts()) {
            const QString name = key.toString(QKeySequence::PortableText);
            EXPECT_FALSE(owners.contains(name)) << name.toStdString() << ": " << action->text().toStdString()
                                                << " and " << owners.value(name).toStdString();
            owners.insert(name, action->text());
        }
    }
}

// "&Vistas" marks the view in the main pane, and only that one.
TEST_F(CMainFrameLayout, TheViewsMenuMarksTheViewShown) {
    ASSERT_TRUE(Start());
    // The window opens on the 3D view, so listing it last makes each step of the loop a real
    // change of view.
    const int views[] = {CMainFrame::kViewSimulation2d, CMainFrame::kViewEnergy, CMainFrame::kViewTranslation,
                         CMainFrame::kViewRotation, CMainFrame::kViewSimulation3d};
    for (int shown : views) {
        SCOPED_TRACE(shown);
        Trigger(shown);
        ASSERT_EQ(Frame()->GetMainViewCommand(), shown);
        // All five are looked at after each change, so a mark left behind on the previous view is
        // caught.
        for (int view : views) {
            EXPECT_EQ(Frame()->GetAction(view)->isChecked(), view == shown) << view;
        }
    }
    // Choosing the view already shown keeps its mark.
    Trigger(CMainFrame::kViewSimulation3d);
    // A checkable action outside an exclusive group flips its mark when triggered, so a second
    // choice of the same view could clear it.
    EXPECT_TRUE(Frame()->GetAction(CMainFrame::kViewSimulation3d)->isChecked());
}

} // namespace
