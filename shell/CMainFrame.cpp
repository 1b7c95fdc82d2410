#include "shell/CMainFrame.h"

#include "core/CSimulation.h"
#include "document/CRuvo01Doc.h"
#include "graphs/CPageDataObject.h"
#include "shell/CAboutDlg.h"
#include "shell/CRecentFiles.h"
#include "shell/CScalesPanelControl.h"
#include "views/CRuvo01View.h"
#include "views/CViewSimulation3d.h"
#include "widgets/CNumberTextQt.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>

#include <algorithm>

// The resource file lives in a static library: nothing references it unless we do.
static void InitShellResources() {
    static const bool done = [] {
        Q_INIT_RESOURCE(ruvo);
        return true;
    }();
    (void)done;
}

CMainFrame::CMainFrame(CRuvo01Doc* doc, QWidget* parent)
    : QMainWindow(parent), m_doc(doc), m_panes(*doc), m_run(*doc), m_objects(*doc, *this),
      m_files(*doc, *this), m_recent(this), m_undo(*doc), m_options(*doc, m_actions, m_status) {
    InitShellResources();
    setObjectName(QStringLiteral("mainFrame"));
    setWindowIcon(QIcon(QStringLiteral(":/shell/ruvo.png")));
    CreateActions();
    m_scales = std::make_unique<CScalesPanelControl>(*m_doc, this, GetAction(CCommandId::OptionsScales));
    connect(m_scales.get(), &CScalesPanelControl::settled, this, &CMainFrame::RefreshStatusBar);
    connect(&m_run, &CRunControl::endedByItself, this, &CMainFrame::OnRunEndedByItself);
    connect(&m_recent, &CRecentFileMenu::chosen, this, &CMainFrame::OnRecentFile);
    CreateMenus();
    CreateToolBars();
    CreateStatusBar();
    CreateClientArea();
    m_doc->SetHost(this);
    m_doc->AddObserver(this);
    m_doc->GetEditor().SetRecorder(this);
    connect(&m_undo.GetStack(), &QUndoStack::indexChanged, this, &CMainFrame::UpdateUndoActions);
    TitleChanged();
    UpdateCommandStates();
}

CMainFrame::~CMainFrame() {
    // The workers draw into a view and step the document's engine: both must be left alone
    // before either goes.
    m_run.StopBeforeTeardown();
    m_scales.reset();
    m_doc->RemoveObserver(this);
    if (m_doc->GetEditor().GetRecorder() == this) {
        m_doc->GetEditor().SetRecorder(nullptr);
    }
    // The commands refer to the document; none may outlive the frame's hold on it.
    m_undo.GetStack().clear();
    if (m_doc->GetHost() == this) {
        m_doc->SetHost(nullptr);
    }
    // The views unregister from the document as they go; they go now, while it still exists.
    m_panes.Destroy();
}

// ---- Actions, menus, toolbars, status bar.

void CMainFrame::CreateActions() {
    for (const CCommandTable::Command& command : CCommandTable::Commands()) {
        auto* action = new QAction(QString::fromUtf8(command.text), this);
        action->setData(CommandValue(command.id));
        action->setObjectName(QStringLiteral("command%1").arg(CommandValue(command.id)));
        if (*command.icon != '\0') {
            action->setIcon(QIcon(QStringLiteral(":/shell/%1.png").arg(QLatin1String(command.icon))));
            action->setIconVisibleInMenu(false);
        }
        action->setCheckable(command.checkable);
        if (!command.keys.empty()) {
            action->setShortcuts(QList<QKeySequence>(command.keys.begin(), command.keys.end()));
        }
        // An accelerator without a menu item reaches its command through the window itself.
        if (*command.text == '\0') {
            addAction(action);
        }
        m_actions[command.id] = action;
    }
    ConnectCommands();
}

void CMainFrame::ConnectCommands() {
    using Id = CCommandId;
    const auto on = [this](Id command, auto&& handler) {
        connect(m_actions.at(command), &QAction::triggered, this, std::forward<decltype(handler)>(handler));
    };
    on(Id::FileNewScenario, [this] { m_files.New(); });
    on(Id::FileOpenScenario, [this] { m_files.Open(); });
    on(Id::FileSolarSystemAtDate, [this] { m_files.SolarSystemAtDate(); });
    // A save that fails, or a name the user did not give, has been said or is no fault.
    on(Id::FileSaveScenario, [this] { static_cast<void>(m_doc->FileSave()); });
    on(Id::FileSaveScenarioAs, [this] { static_cast<void>(m_doc->FileSaveAs()); });
    on(Id::FilePrint, &CMainFrame::OnFilePrint);
    on(Id::AppExit, &QWidget::close);
    on(Id::AppAbout, [this] {
        CAboutDlg about(this);
        about.exec();
    });
    // The rotation panel has no item of its own elsewhere: it is offered beside the other two.
    for (Id view : {Id::ViewSimulation2d, Id::ViewSimulation3d, Id::ViewEnergy, Id::ViewTranslation,
                    Id::ViewRotation}) {
        on(view, [this, view] {
            static_cast<void>(SwitchMainView(CommandValue(view)));
            // A switch that could not be made leaves the mark on the view still shown.
            UpdateCommandStates();
        });
    }
    on(Id::ObjectInsert, [this] { m_objects.Insert(); });
    on(Id::ObjectModify, [this] { m_objects.Modify(); });
    on(Id::ObjectDelete, [this] { m_objects.Delete(); });
    // With no simulation view in the main pane there is nothing to copy from: nothing happens.
    on(Id::ObjectCopy, [this] { ForwardToSimulationView(&CRuvo01View::OnEditCopy); });
    on(Id::ObjectPaste, [this] { ForwardToSimulationView(&CRuvo01View::OnEditPaste); });
    on(Id::ObjectActive, [this] { m_objects.ChooseActive(); });
    on(Id::EditUndo, &CMainFrame::OnUndo);
    on(Id::EditRedo, &CMainFrame::OnRedo);
    on(Id::Run, &CMainFrame::OnRun);
    on(Id::RunButton, &CMainFrame::OnRun);
    on(Id::Pause, &CMainFrame::OnPause);
    on(Id::Stop, &CMainFrame::OnStop);
    on(Id::StopButton, &CMainFrame::OnStop);
    on(Id::StepOnce, &CMainFrame::OnStepOnce);
    on(Id::Record, &CMainFrame::OnRecord);
    on(Id::SetInitial, [this] { m_doc->GetEditor().SetInitialFromWorking(); });
    on(Id::OptionsSimulation, [this] { m_objects.EditSimulation(); });
    on(Id::OptionsTrail, [this] { m_options.OnTrail(); });
    on(Id::OptionsNames, [this] { m_options.OnNames(GetSimulationView()); });
    on(Id::OptionsMergeOnContact, [this] { m_options.OnMergeOnContact(); });
    on(Id::OptionsScales, [this](bool checked) { m_scales->OnCommand(checked); });
    on(Id::ToolSelect, [this] { ForwardToSimulationView(&CRuvo01View::OnToolSelect); });
    on(Id::ToolZoomIn, [this] { ForwardToSimulationView(&CRuvo01View::OnZoomIn); });
    on(Id::ToolZoomOut, [this] { ForwardToSimulationView(&CRuvo01View::OnZoomOut); });
    on(Id::ToolPan, [this] { ForwardToSimulationView(&CRuvo01View::OnToolPan); });
    on(Id::ViewFitToWindow, [this] { ForwardToSimulationView(&CRuvo01View::OnFitToWindow); });
    for (const CCommandTable::Speed& speed : CCommandTable::Speeds()) {
        on(speed.id, [this, rate = speed.stepsPerSecond] { m_options.SetStepRate(rate); });
    }
    on(Id::SpeedFaster, [this] { m_options.ChangeSpeed(1); });
    on(Id::SpeedSlower, [this] { m_options.ChangeSpeed(-1); });
    on(Id::FrameworkNew, [this] { m_files.NewSettings(); });
    on(Id::NextPane, [this] { m_panes.MoveFocus(); });
    on(Id::PreviousPane, [this] { m_panes.MoveFocus(); });
    for (Id nudge :
         {Id::MovePlusX, Id::MoveMinusX, Id::MovePlusY, Id::MoveMinusY, Id::MovePlusZ, Id::MoveMinusZ}) {
        on(nudge, [this, nudge] {
            if (auto* view = qobject_cast<CViewSimulation3d*>(m_panes.GetMainView())) {
                view->OnNudge(CommandValue(nudge));
            }
        });
    }
}

void CMainFrame::FillMenu(QMenu* menu, const CCommandTable::Menu& entry) {
    for (CCommandId item : entry.items) {
        switch (item) {
        case CCommandId::Separator:
            menu->addSeparator();
            break;
        case CCommandId::ExamplesMenu:
            m_files.AddExamplesMenu(menu);
            break;
        case CCommandId::RecentFiles:
            m_recent.AddTo(menu);
            break;
        case CCommandId::GraphsMenu: {
            const CCommandTable::Menu& graphs = CCommandTable::GraphsMenu();
            FillMenu(menu->addMenu(QString::fromUtf8(graphs.title)), graphs);
            break;
        }
        case CCommandId::SpeedMenu: {
            const CCommandTable::Menu& speed = CCommandTable::SpeedMenu();
            QMenu* submenu = menu->addMenu(QString::fromUtf8(speed.title));
            submenu->setObjectName(QStringLiteral("speedMenu"));
            FillMenu(submenu, speed);
            break;
        }
        default:
            menu->addAction(m_actions.at(item));
            break;
        }
    }
    connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandStates);
}

void CMainFrame::CreateMenus() {
    QMenuBar* bar = menuBar();
    for (const CCommandTable::Menu& entry : CCommandTable::Menus()) {
        QMenu* menu = bar->addMenu(QString::fromUtf8(entry.title));
        if (entry.id == CMenuId::Options) {
            // Re-applying the trail option comes before the availability check that the menu asks for.
            connect(menu, &QMenu::aboutToShow, this, [this] { m_options.BeforeOptionsMenu(); });
        }
        FillMenu(menu, entry);
        if (entry.id == CMenuId::File) {
            connect(menu, &QMenu::aboutToShow, &m_recent, &CRecentFileMenu::Refresh);
        }
    }
    m_recent.Refresh();
}

void CMainFrame::CreateToolBars() {
    for (const CCommandTable::ToolBar& bar : CCommandTable::ToolBars()) {
        auto* toolBar = new QToolBar(QString::fromUtf8(bar.title), this);
        toolBar->setObjectName(QStringLiteral("toolBar%1").arg(static_cast<int>(bar.id)));
        toolBar->setIconSize(bar.buttons);
        toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
        toolBar->setAllowedAreas(Qt::AllToolBarAreas);
        for (CCommandId item : bar.items) {
            if (item == CCommandId::Separator) {
                toolBar->addSeparator();
            } else {
                toolBar->addAction(m_actions.at(item));
            }
        }
        addToolBar(Qt::TopToolBarArea, toolBar);
        m_toolBars[bar.id] = toolBar;
    }
}

void CMainFrame::CreateStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("statusBar"));
    m_status.Create(bar);
    m_options.GroupSpeeds(this);
    m_options.SetStepRate(m_doc->GetSimulation().GetStepRate());
}

void CMainFrame::CreateClientArea() {
    setCentralWidget(m_panes.Create(this));
    // The 2D view is always there to be made.
    static_cast<void>(SwitchMainView(kViewSimulation2d));
    m_panes.GetDataPage()->setFocus();
}

// ---- Panes.

void CMainFrame::SetViewFactory(ViewFactory factory) {
    m_panes.SetViewFactory(std::move(factory));
}

int CMainFrame::SwitchMainView(int viewCommand) {
    if (IsRunInProgress() || !m_panes.Switch(viewCommand)) {
        return -1;
    }
    UpdateCommandStates();
    return 0;
}

QWidget* CMainFrame::GetMainView() const {
    return m_panes.GetMainView();
}

int CMainFrame::GetMainViewCommand() const {
    return m_panes.GetMainViewCommand();
}

CRuvo01View* CMainFrame::GetSimulationView() const {
    return qobject_cast<CRuvo01View*>(m_panes.GetMainView());
}

CPageDataObject* CMainFrame::GetDataPage() const {
    return m_panes.GetDataPage();
}

QScrollArea* CMainFrame::GetDataPane() const {
    return m_panes.GetDataPane();
}

QSplitter* CMainFrame::GetSplitter() const {
    return m_panes.GetSplitter();
}

// ---- Status bar.

void CMainFrame::RefreshStatusBar() {
    // The engine's merges since the last look, told to the windows first: a merge may have
    // taken the active body away.
    const std::vector<CSimulation::MergeEvent> merges = m_doc->SettleMerges();
    if (!merges.empty()) {
        m_status.ShowMerge(QString::fromStdString(CSimulation::MergeMessage(merges.back())));
    }
    m_status.ShowBodyAndFrame(*m_doc);
    RefreshTimePane();
    m_status.ShowDrift(*m_doc);
}

void CMainFrame::RefreshTimePane() {
    m_status.ShowTime(*m_doc);
}

void CMainFrame::RefreshDataPage() {
    m_panes.GetDataPage()->Refresh();
}

QString CMainFrame::GetMergeText() const {
    return m_status.GetMergeText();
}

QString CMainFrame::GetPaneText(int pane) const {
    return m_status.GetText(pane);
}

QLabel* CMainFrame::GetPane(int pane) const {
    return m_status.GetPane(pane);
}

// ---- Commands.

QAction* CMainFrame::GetAction(int command) const {
    return GetAction(static_cast<CCommandId>(command));
}

QAction* CMainFrame::GetAction(CCommandId command) const {
    const auto found = m_actions.find(command);
    return found == m_actions.end() ? nullptr : found->second;
}

QToolBar* CMainFrame::GetToolBar(int resource) const {
    return GetToolBar(static_cast<CToolBarId>(resource));
}

QToolBar* CMainFrame::GetToolBar(CToolBarId toolBar) const {
    const auto found = m_toolBars.find(toolBar);
    return found == m_toolBars.end() ? nullptr : found->second;
}

void CMainFrame::UpdateCommandStates() {
    CCommandTable::State state;
    state.running = IsRunInProgress();
    CRuvo01View* view = GetSimulationView();
    state.simulationView = view != nullptr;
    state.view3d = qobject_cast<CViewSimulation3d*>(view) != nullptr;
    state.paused = m_actions.at(CCommandId::Pause)->isChecked();
    state.bodies = m_doc->GetBodyCount() > 0;
    state.copied = state.simulationView && view->HasCopiedBody();
    state.canUndo = m_undo.GetStack().canUndo();
    state.canRedo = m_undo.GetStack().canRedo();
    for (const CCommandTable::Availability& row : CCommandTable::Availabilities(state)) {
        for (CCommandId command : row.commands) {
            m_actions.at(command)->setEnabled(row.available);
        }
    }
    // Recording switches itself off when its memory runs out; the button follows the engine.
    m_actions.at(CCommandId::Record)->setChecked(m_doc->GetSimulation().GetRecording() != 0);
    m_actions.at(CCommandId::OptionsTrail)->setChecked(m_doc->GetTrailOption() != 0);
    m_actions.at(CCommandId::OptionsNames)->setChecked(m_doc->GetNamesOption() != 0);
    m_actions.at(CCommandId::OptionsMergeOnContact)->setChecked(m_doc->GetMergeOnContact());
    m_actions.at(CCommandId::OptionsScales)->setChecked(m_scales && m_scales->GetPanel() != nullptr);
    // "&Vistas" marks the view the main pane shows.
    for (CCommandId view : {CCommandId::ViewSimulation2d, CCommandId::ViewSimulation3d,
                            CCommandId::ViewEnergy, CCommandId::ViewTranslation, CCommandId::ViewRotation}) {
        m_actions.at(view)->setChecked(CommandValue(view) == m_panes.GetMainViewCommand());
    }
    UpdateUndoActions();
}

// ---- Undo and redo.

QUndoStack& CMainFrame::GetUndoStack() {
    return m_undo.GetStack();
}

void CMainFrame::Record(std::unique_ptr<CEdit> edit) {
    if (!edit || IsRunInProgress()) {
        return;
    }
    m_undo.Record(std::move(edit));
}

void CMainFrame::OnUndo() {
    if (IsRunInProgress() || !m_undo.GetStack().canUndo()) {
        return;
    }
    m_undo.GetStack().undo();
    AfterUndoRedo();
}

void CMainFrame::OnRedo() {
    if (IsRunInProgress() || !m_undo.GetStack().canRedo()) {
        return;
    }
    m_undo.GetStack().redo();
    AfterUndoRedo();
}

void CMainFrame::AfterUndoRedo() {
    m_undo.FollowCleanState();
    RefreshStatusBar();
    RefreshDataPage();
    UpdateCommandStates();
}

void CMainFrame::UpdateUndoActions() {
    m_undo.UpdateActions(m_actions.at(CCommandId::EditUndo), m_actions.at(CCommandId::EditRedo),
                         IsRunInProgress());
}

CScalesDlg* CMainFrame::GetScalesPanel() const {
    return m_scales->GetPanel();
}

void CMainFrame::ForwardToSimulationView(void (CRuvo01View::*tool)()) {
    if (CRuvo01View* view = GetSimulationView()) {
        (view->*tool)();
    }
}

void CMainFrame::OnFilePrint() {
    if (CRuvo01View* view = GetSimulationView()) {
        view->OnFilePrint();
    }
}

// ---- Run control.

bool CMainFrame::IsRunInProgress() const {
    return m_run.IsActive();
}

void CMainFrame::SetRunWaitTimeout(int milliseconds) {
    m_run.SetWaitTimeout(milliseconds);
}

int CMainFrame::GetAbortedRunCount() const {
    return m_run.GetAbortedRunCount();
}

int CMainFrame::GetComputeThreadSetting() {
    return CRunControl::GetComputeThreadSetting();
}

void CMainFrame::SetPauseMark(bool on) {
    m_actions.at(CCommandId::Pause)->setChecked(on);
}

void CMainFrame::OnRun() {
    if (IsRunInProgress() || !GetSimulationView()) {
        return;
    }
    StartRun();
    UpdateCommandStates();
}

void CMainFrame::StartRun() {
    // The run moves every body on: nothing done before it can be taken back.
    m_undo.Clear();
    if (m_doc->GetSimulation().GetRunState() == CSimulation::kStopped) {
        m_status.ShowMerge(QString()); // a fresh start: the bodies of the last merge are back
    }
    // The display thread draws into the view the main pane shows as the run starts.
    m_run.Start(GetSimulationView());
    m_status.SetRunState(CStatusPanes::kRunningText);
    SetPauseMark(false);
}

void CMainFrame::ShowSettledRun(int hint) {
    RefreshTimePane();
    RefreshDataPage();
    RefreshStatusBar();
    m_doc->UpdateAllViews(hint);
}

void CMainFrame::OnStop() {
    m_status.SetRunState(CStatusPanes::kStoppedText);
    m_doc->RequestStop();
    m_run.WaitForThreads();
    m_doc->RunSettled();
    ShowSettledRun(kHintFrame);
    UpdateCommandStates();
}

void CMainFrame::OnPause() {
    if (!m_actions.at(CCommandId::Pause)->isChecked()) {
        // The mark was on: this resumes the run.
        if (GetSimulationView() && !IsRunInProgress()) {
            StartRun();
        }
        UpdateCommandStates();
        return;
    }
    m_status.SetRunState(CStatusPanes::kPausedText);
    m_doc->GetSimulation().RequestPause();
    m_run.WaitForThreads();
    m_doc->RunSettled();
    ShowSettledRun(kHintPaused);
    UpdateCommandStates();
}

void CMainFrame::OnStepOnce() {
    if (IsRunInProgress() || !m_actions.at(CCommandId::Pause)->isChecked()) {
        return;
    }
    m_undo.Clear();
    CSimulation& engine = m_doc->GetSimulation();
    engine.SetThreadCount(GetComputeThreadSetting());
    engine.StepOnce();
    m_doc->RunSettled();
    if (CRuvo01View* view = GetSimulationView()) {
        view->RedrawNow(&engine.GetWorkingList());
    }
    ShowSettledRun(kHintPaused);
}

void CMainFrame::OnRecord() {
    m_doc->GetSimulation().SetRecording(m_actions.at(CCommandId::Record)->isChecked() ? 1 : 0);
}

void CMainFrame::OnRunEndedByItself() {
    // The run ended by itself: stopped when it had no bodies or a body was inserted before its
    // first step; paused when a state stopped being finite, or the hand-off was aborted. The user
    // sees what the engine is.
    m_run.WaitForThreads();
    m_doc->RunSettled();
    const bool paused = m_doc->GetSimulation().GetRunState() == CSimulation::kPaused;
    SetPauseMark(paused);
    m_status.SetRunState(paused ? CStatusPanes::kPausedText : CStatusPanes::kStoppedText);
    ShowSettledRun(paused ? kHintPaused : kHintFrame);
    UpdateCommandStates();
    emit runEnded();
}

// ---- Document host.

bool CMainFrame::ChooseOpenPath(std::string& path) {
    CFileChooser* chooser = m_fileChooser ? m_fileChooser : &m_fileDialogs;
    return chooser->ChooseOpenPath(this, path);
}

bool CMainFrame::ChooseSavePath(std::string& path) {
    CFileChooser* chooser = m_fileChooser ? m_fileChooser : &m_fileDialogs;
    return chooser->ChooseSavePath(this, path);
}

void CMainFrame::SetFileChooser(CFileChooser* chooser) {
    m_fileChooser = chooser;
}

void CMainFrame::StopRun() {
    const bool paused = m_actions.at(CCommandId::Pause)->isChecked();
    SetPauseMark(false);
    if (IsRunInProgress() || paused) {
        OnStop();
    }
}

void CMainFrame::TitleChanged() {
    if (!m_doc->IsModified()) {
        // Saved, or fresh: this is the state undo and redo lead back to.
        m_undo.MarkSaved();
    }
    setWindowTitle(QString::fromStdString(m_doc->GetTitle()) + QStringLiteral(" - ruvo01"));
    const QString path = QString::fromStdString(m_doc->GetPathName());
    m_recent.FollowPath(path);
}

QStringList CMainFrame::GetRecentFiles() {
    return CRecentFiles::List();
}

QList<QAction*> CMainFrame::GetRecentFileActions() const {
    return m_recent.GetEntries();
}

void CMainFrame::OnRecentFile(int index) {
    m_files.OpenRecent(index, m_recent);
}

void CMainFrame::ScenarioReplaced() {
    // Another scenario starts from the camera a new 3D view has.
    m_panes.ForgetCamera();
    m_undo.Clear();
    m_status.ShowMerge(QString());
    UpdateCommandStates();
}

void CMainFrame::OnUpdate(int hint, const CCelestialBody* body) {
    // An edit that moved the active body, or the frame it is shown against, shows here as it
    // does on the data page.
    if (m_doc->ChangeMovesActiveBody(hint, body)) {
        RefreshStatusBar();
    }
    // An insert while paused has put the engine into the stopped state, and the next run starts
    // afresh: the frame shows that, not the pause it left.
    if (hint == kHintInserted && !IsRunInProgress() && m_actions.at(CCommandId::Pause)->isChecked() &&
        m_doc->GetSimulation().GetRunState() == CSimulation::kStopped) {
        SetPauseMark(false);
        m_status.SetRunState(CStatusPanes::kStoppedText);
    }
    // The open scales panel shows the document's scales as they change.
    m_scales->Follow(hint);
    // Bodies come and go with hints: "Rastro" and the run commands follow.
    UpdateCommandStates();
}

void CMainFrame::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // The bar that a new width brings never covers the page.
    m_panes.FollowResize();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // Asked while the run goes on: "Cancelar" leaves it running, "Sí" saves the bodies as they are.
    if (!m_doc->SaveModified()) {
        event->ignore();
        return;
    }
    if (IsRunInProgress()) {
        OnStop();
    }
    QSettings settings;
    settings.setValue(QStringLiteral("Settings/MainFrameGeometry"), saveGeometry());
    // The panel belongs to the window: it does not stay on the screen without it.
    m_scales->Discard();
    event->accept();
}
