#pragma once

#include "core/CRunThreads.h"
#include "document/CDocumentHost.h"
#include "document/CDocumentObserver.h"
#include "document/CEditRecorder.h"
#include "shell/CCommandTable.h"
#include "shell/CFileChooser.h"
#include "shell/CFileCommands.h"
#include "shell/CMainPanes.h"
#include "shell/CObjectCommands.h"
#include "shell/COptionsCommands.h"
#include "shell/CRecentFileMenu.h"
#include "shell/CRunControl.h"
#include "shell/CStatusPanes.h"
#include "shell/CUndoHistory.h"

#include <QMainWindow>

#include <functional>
#include <map>
#include <memory>

class CPageDataObject;
class CRuvo01Doc;
class CRuvo01View;
class CScalesDlg;
class CScalesPanelControl;
class QAction;
class QLabel;
class QUndoStack;
class QMenu;
class QScrollArea;
class QSplitter;
class QToolBar;

// The main window: a splitter with the main pane (a simulation view or, later, a graph panel)
// above the data page, three toolbars, five status panes, the menu bar and one action per
// command of the command table. It hosts the document's file dialogs and status bar, shows what
// a run does, and stops a run before anything is destroyed; the run's threads, the undo stack of
// the user's edits (recorded by the document's scenario editor), the object, file and recent-file
// commands, the scales panel and the two panes with their view switching are kept by the classes
// beside it. User-interface thread only.
class CMainFrame : public QMainWindow, public CDocumentHost, public CDocumentObserver, public CEditRecorder {
    Q_OBJECT
public:
    // Command ids of the menus, toolbars and accelerators, as the ints an action's data and the
    // callers hold.
    static constexpr int kFileNewScenario = CommandValue(CCommandId::FileNewScenario);
    static constexpr int kFileOpenScenario = CommandValue(CCommandId::FileOpenScenario);
    static constexpr int kFileSaveScenario = CommandValue(CCommandId::FileSaveScenario);
    static constexpr int kFileSaveScenarioAs = CommandValue(CCommandId::FileSaveScenarioAs);
    static constexpr int kFilePrint = CommandValue(CCommandId::FilePrint);
    static constexpr int kFileSolarSystemAtDate = CommandValue(CCommandId::FileSolarSystemAtDate);
    static constexpr int kAppExit = CommandValue(CCommandId::AppExit);
    static constexpr int kAppAbout = CommandValue(CCommandId::AppAbout);
    static constexpr int kViewSimulation2d = CommandValue(CCommandId::ViewSimulation2d);
    static constexpr int kViewSimulation3d = CommandValue(CCommandId::ViewSimulation3d);
    static constexpr int kViewEnergy = CommandValue(CCommandId::ViewEnergy);
    static constexpr int kViewTranslation = CommandValue(CCommandId::ViewTranslation);
    static constexpr int kViewRotation = CommandValue(CCommandId::ViewRotation);
    static constexpr int kObjectInsert = CommandValue(CCommandId::ObjectInsert);
    static constexpr int kObjectModify = CommandValue(CCommandId::ObjectModify);
    static constexpr int kObjectDelete = CommandValue(CCommandId::ObjectDelete);
    static constexpr int kObjectCopy = CommandValue(CCommandId::ObjectCopy);
    static constexpr int kObjectPaste = CommandValue(CCommandId::ObjectPaste);
    static constexpr int kObjectActive = CommandValue(CCommandId::ObjectActive);
    static constexpr int kEditUndo = CommandValue(CCommandId::EditUndo);
    static constexpr int kEditRedo = CommandValue(CCommandId::EditRedo);
    static constexpr int kRun = CommandValue(CCommandId::Run);
    static constexpr int kRunButton = CommandValue(CCommandId::RunButton);
    static constexpr int kPause = CommandValue(CCommandId::Pause);
    static constexpr int kStop = CommandValue(CCommandId::Stop);
    static constexpr int kStopButton = CommandValue(CCommandId::StopButton);
    static constexpr int kStepOnce = CommandValue(CCommandId::StepOnce);
    static constexpr int kRecord = CommandValue(CCommandId::Record);
    static constexpr int kSetInitial = CommandValue(CCommandId::SetInitial);
    static constexpr int kOptionsSimulation = CommandValue(CCommandId::OptionsSimulation);
    static constexpr int kOptionsTrail = CommandValue(CCommandId::OptionsTrail);
    static constexpr int kOptionsNames = CommandValue(CCommandId::OptionsNames);
    static constexpr int kOptionsScales = CommandValue(CCommandId::OptionsScales);
    static constexpr int kOptionsMergeOnContact = CommandValue(CCommandId::OptionsMergeOnContact);
    static constexpr int kToolSelect = CommandValue(CCommandId::ToolSelect);
    static constexpr int kToolZoomIn = CommandValue(CCommandId::ToolZoomIn);
    static constexpr int kToolZoomOut = CommandValue(CCommandId::ToolZoomOut);
    static constexpr int kToolPan = CommandValue(CCommandId::ToolPan);
    static constexpr int kViewFitToWindow = CommandValue(CCommandId::ViewFitToWindow);
    // Accelerators without a menu item of their own.
    static constexpr int kFrameworkNew = CommandValue(CCommandId::FrameworkNew);
    static constexpr int kNextPane = CommandValue(CCommandId::NextPane);
    static constexpr int kPreviousPane = CommandValue(CCommandId::PreviousPane);
    static constexpr int kMovePlusX = CommandValue(CCommandId::MovePlusX);
    static constexpr int kMoveMinusX = CommandValue(CCommandId::MoveMinusX);
    static constexpr int kMovePlusY = CommandValue(CCommandId::MovePlusY);
    static constexpr int kMoveMinusY = CommandValue(CCommandId::MoveMinusY);
    static constexpr int kMovePlusZ = CommandValue(CCommandId::MovePlusZ);
    static constexpr int kMoveMinusZ = CommandValue(CCommandId::MoveMinusZ);

    // Status panes, left to right.
    static constexpr int kPaneRunState = CStatusPanes::kPaneRunState;
    static constexpr int kPaneBodyName = CStatusPanes::kPaneBodyName;
    static constexpr int kPaneBodyPosition = CStatusPanes::kPaneBodyPosition;
    static constexpr int kPaneFrame = CStatusPanes::kPaneFrame;
    static constexpr int kPaneTime = CStatusPanes::kPaneTime;
    static constexpr int kPaneCount = CStatusPanes::kPaneCount;
    static constexpr int kPaneDrift = CStatusPanes::kPaneDrift;

    // Makes the widget for a main-pane command (kViewSimulation2d, ...), or null when it has none.
    using ViewFactory = CMainPanes::ViewFactory;

    explicit CMainFrame(CRuvo01Doc* doc, QWidget* parent = nullptr);
    ~CMainFrame() override;
    CMainFrame(const CMainFrame&) = delete;
    CMainFrame& operator=(const CMainFrame&) = delete;

    // ---- Panes.
    // Replaces the main pane with the view of viewCommand, which gets the focus; the data page
    // keeps its natural height. 0, or -1 (nothing changed) while a run is in progress or when
    // there is no such view.
    [[nodiscard]] int SwitchMainView(int viewCommand);
    QWidget* GetMainView() const;
    int GetMainViewCommand() const;
    // The main pane as a simulation view, or null when it shows something else.
    CRuvo01View* GetSimulationView() const;
    CPageDataObject* GetDataPage() const;
    // The lower pane: the data page inside a scroll area, so a page wider than the window
    // can still be reached.
    QScrollArea* GetDataPane() const;
    QSplitter* GetSplitter() const;
    // Replaces how views are made (tests); an empty factory restores the real views.
    void SetViewFactory(ViewFactory factory);

    // ---- Status bar.
    // Panes 1 to 4, the drift, and the merges the engine made since the last refresh.
    void RefreshStatusBar() override;
    void RefreshTimePane(); // pane 4
    void RefreshDataPage();
    QString GetPaneText(int pane) const;
    QLabel* GetPane(int pane) const;
    // The last merge's "Fusión: ..." beside the panes, empty when none is shown.
    QString GetMergeText() const;

    // ---- Recent files.
    // The recent-file list as stored, most recent first (at most four paths).
    static QStringList GetRecentFiles();
    // The numbered "&Fichero" entries of the list ("&1 sistema-solar.rvm"), the unused ones hidden.
    QList<QAction*> GetRecentFileActions() const;
    // Opens entry index (0 to 3) as "&Abrir" opens a file, the save question first. A file that
    // is no longer there says so and leaves the list.
    void OnRecentFile(int index);

    // ---- Commands.
    QAction* GetAction(int command) const;
    QAction* GetAction(CCommandId command) const;
    QToolBar* GetToolBar(int resource) const; // 128, 134 or 136
    QToolBar* GetToolBar(CToolBarId toolBar) const;
    // Recomputes which commands are available and the check marks that mirror the document.
    void UpdateCommandStates();
    // The scales panel while "Ver Escalas" shows it, else null.
    CScalesDlg* GetScalesPanel() const;

    // ---- Undo and redo.
    // Undo and redo are offered only while no run is in progress; a run's start or resume, a
    // single step and a new or read scenario empty the stack.
    void OnUndo();
    void OnRedo();
    QUndoStack& GetUndoStack();
    // Edits made during a run are not kept: the run moves the bodies on from them.
    void Record(std::unique_ptr<CEdit> edit) override;

    // ---- Run control.
    void OnRun();
    void OnPause(); // after the pause action has toggled itself
    void OnStop();
    void OnStepOnce();
    void OnRecord(); // after the record action has toggled itself
    // True from the start of a run until its threads have been joined.
    bool IsRunInProgress() const;
    // How long stop and pause wait for the threads before aborting the hand-off (milliseconds).
    void SetRunWaitTimeout(int milliseconds);
    // How many runs had to be ended by aborting the hand-off.
    int GetAbortedRunCount() const;
    // Force-loop threads the engine gets for the application's runs: "Settings/ComputeThreads"
    // when set (0 = the engine's own choice), else all cores but four, at least one. The display
    // thread, this thread and the X server need the other cores, or they preempt the force loop.
    static int GetComputeThreadSetting();

    // ---- Document host.
    [[nodiscard]] bool ChooseOpenPath(std::string& path) override;
    [[nodiscard]] bool ChooseSavePath(std::string& path) override;
    void StopRun() override;
    void TitleChanged() override;
    void ScenarioReplaced() override;
    // Replaces the file dialogs (not owned); null restores them.
    void SetFileChooser(CFileChooser* chooser);

    void OnUpdate(int hint, const CCelestialBody* body) override;

signals:
    // A run that ended by itself has been joined and the engine's state (stopped or paused) shown.
    void runEnded();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Makes every action of the command table, then connects each to its handler.
    void CreateActions();
    void ConnectCommands();
    void CreateMenus();
    void FillMenu(QMenu* menu, const CCommandTable::Menu& entry);
    void CreateToolBars();
    void CreateStatusBar();
    void CreateClientArea();
    void StartRun();
    // What a stop, pause, step or self-ended run leaves, on the status bar, the data page and
    // in the views (hint kHintFrame or kHintPaused).
    void ShowSettledRun(int hint);
    void OnRunEndedByItself();
    void SetPauseMark(bool on);
    void OnFilePrint();
    void ForwardToSimulationView(void (CRuvo01View::*tool)());
    // After an undo or redo: the modified flag follows the stack, the windows show the result.
    void AfterUndoRedo();
    void UpdateUndoActions();

    CRuvo01Doc* m_doc = nullptr;
    CMainPanes m_panes; // the main pane and the data page, and the camera kept across switches
    CStatusPanes m_status;
    std::map<CCommandId, QAction*> m_actions;
    std::map<CToolBarId, QToolBar*> m_toolBars;
    CFileChooser m_fileDialogs;
    CFileChooser* m_fileChooser = nullptr; // not owned; m_fileDialogs when null

    CRunControl m_run;
    CObjectCommands m_objects;
    CFileCommands m_files;
    CRecentFileMenu m_recent;
    std::unique_ptr<CScalesPanelControl> m_scales;
    CUndoHistory m_undo;
    COptionsCommands m_options;
};
