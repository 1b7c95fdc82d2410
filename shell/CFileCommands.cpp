#include "shell/CFileCommands.h"

#include "core/CMessageSink.h"
#include "dialogs/CSolarSystemDateDlg.h"
#include "document/CRuvo01Doc.h"
#include "shell/CExampleShelf.h"
#include "shell/CMainFrame.h"
#include "shell/CRecentFileMenu.h"
#include "shell/CRecentFiles.h"
#include "sky/CSolarSystemEphemeris.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

CFileCommands::CFileCommands(CRuvo01Doc& doc, CMainFrame& frame) : m_doc(doc), m_frame(frame) {}

void CFileCommands::ShowScenario() {
    m_frame.RefreshTimePane();
    m_frame.RefreshStatusBar();
    m_frame.UpdateCommandStates();
}

void CFileCommands::New() {
    // A refusal has been said, or the user cancelled.
    static_cast<void>(m_doc.FileNew());
    m_frame.RefreshStatusBar();
    m_frame.UpdateCommandStates();
}

void CFileCommands::Open() {
    // A refusal has been said, or the user cancelled.
    static_cast<void>(m_doc.FileOpen());
    ShowScenario();
}

void CFileCommands::SolarSystemAtDate() {
    // As "&Abrir": the unsaved-changes question first, then what to build.
    if (!m_doc.SaveModified()) {
        return;
    }
    CSolarSystemDateDlg dialog(&m_frame);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    const CSolarSystemEphemeris::Date date = dialog.GetDate();
    const CSolarSystemEphemeris::Choice choice = dialog.GetChoice();
    std::string error;
    if (m_doc.NewScenarioFrom([&](CRuvo01Doc& doc) {
            return CSolarSystemEphemeris::FillDocument(doc, date, choice, error);
        }) != 0) {
        CMessageSink::ShowMessage(error);
    }
    ShowScenario();
}

QMenu* CFileCommands::AddExamplesMenu(QMenu* file) {
    QMenu* examples = file->addMenu(QStringLiteral("&Ejemplos"));
    examples->setObjectName(QStringLiteral("examplesMenu"));
    const QString folder = CExampleShelf::FindFolder();
    for (const CExampleShelf::Entry& entry : CExampleShelf::Entries()) {
        const QString path = QDir(folder).filePath(entry.file);
        if (folder.isEmpty() || !QFileInfo(path).isFile()) {
            continue;
        }
        QAction* action = examples->addAction(entry.title);
        action->setStatusTip(entry.description);
        action->setData(path);
        QObject::connect(action, &QAction::triggered, &m_frame, [this, path] { OpenExample(path); });
    }
    examples->setEnabled(!examples->isEmpty());
    return examples;
}

void CFileCommands::OpenExample(const QString& path) {
    // A file that cannot be read has been said.
    static_cast<void>(m_doc.OpenAsNew(path.toStdString()));
    ShowScenario();
}

void CFileCommands::OpenRecent(int index, CRecentFileMenu& recent) {
    const QStringList files = CRecentFiles::List();
    if (index < 0 || index >= files.size()) {
        return;
    }
    const QString path = files[index];
    // As "&Abrir" after its file dialog: "Cancelar" to the save question leaves everything.
    if (!m_doc.SaveModified()) {
        return;
    }
    if (m_doc.OpenFile(path.toStdString()) != 0 && !QFileInfo::exists(path)) {
        recent.Forget(path);
    }
    ShowScenario();
    recent.Refresh();
}

void CFileCommands::NewSettings() {
    // Asked first: "Cancelar" leaves a run or a pause as it is.
    if (!m_doc.SaveModified()) {
        return;
    }
    m_frame.StopRun();
    m_doc.OnNewDocument();
    m_frame.RefreshStatusBar();
    m_frame.UpdateCommandStates();
}
