#include "shell/CRuvo01App.h"

#include "RuvoVersion.h"
#include "core/CMessageSink.h"
#include "dialogs/CObjectPropertiesDlg.h"
#include "document/CRuvo01Doc.h"
#include "shell/CMainFrame.h"
#include "shell/CQtMessageSink.h"
#include "views/CRuvo01View.h"

#include <QFileInfo>
#include <QLibraryInfo>
#include <QScreen>
#include <QSettings>
#include <QSurfaceFormat>
#include <QWindow>

#include <algorithm>

CRuvo01App::CRuvo01App(int& argc, char** argv) : QApplication(argc, argv) {
    // Settings go to ~/.config/ruvo/ruvo.conf (or under $XDG_CONFIG_HOME); the desktop file
    // names the windows for the desktop's task bar and its icon.
    setOrganizationName(QStringLiteral("ruvo"));
    setApplicationName(QStringLiteral("ruvo"));
    setApplicationVersion(QString::fromLatin1(kRuvoVersion));
    setDesktopFileName(QStringLiteral("es.ruvo.Ruvo"));
    LoadQtTranslations();
    // A view's "Propiedades" reaches the object dialog through here.
    CRuvo01View::SetBodyEditor(&CObjectPropertiesDlg::ModifyBodyById);
    m_idleTimer.setInterval(kIdleMilliseconds);
    connect(&m_idleTimer, &QTimer::timeout, this, &CRuvo01App::OnIdle);
}

CRuvo01App::~CRuvo01App() {
    ExitInstance();
}

void CRuvo01App::SetDefaultSurfaceFormat() {
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(2, 1);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setDepthBufferSize(24);
    format.setSamples(0);
    QSurfaceFormat::setDefaultFormat(format);
}

bool CRuvo01App::LoadQtTranslations() {
    // Only the texts: the default locale stays as it is, and our own numbers are written with
    // QLocale::c() or std::to_chars, so they keep their point under the Spanish words.
    if (!m_qtTranslator.load(QStringLiteral("qtbase_es"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        return false;
    }
    return installTranslator(&m_qtTranslator);
}

bool CRuvo01App::AdoptOldSettings() {
    // Once: as soon as the new file exists the old one is never read again. The old file stays
    // where it was, for an older program that may still read it.
    QSettings current;
    if (QFileInfo::exists(current.fileName())) {
        return false;
    }
    const QSettings old(QStringLiteral("Local AppWizard-Generated Applications"), QStringLiteral("ruvo01"));
    if (!QFileInfo::exists(old.fileName())) {
        return false;
    }
    for (const QString& key : old.allKeys()) {
        current.setValue(key, old.value(key));
    }
    current.sync();
    return current.status() == QSettings::NoError;
}

CRuvo01App* CRuvo01App::Instance() {
    return qobject_cast<CRuvo01App*>(QCoreApplication::instance());
}

bool CRuvo01App::InitInstance(const QStringList& arguments) {
    ExitInstance();
    m_sink = std::make_unique<CQtMessageSink>();
    m_previousSink = CMessageSink::Install(m_sink.get());
    AdoptOldSettings();

    // The document first: the frame and its views read it as they are made.
    m_doc = std::make_unique<CRuvo01Doc>();
    m_frame = std::make_unique<CMainFrame>(m_doc.get());

    const QSettings settings;
    if (!m_frame->restoreGeometry(
            settings.value(QStringLiteral("Settings/MainFrameGeometry")).toByteArray())) {
        m_frame->resize(kStartWidth, kStartHeight);
    }
    m_frame->show();
    // The 3D view only once the window is shown: its pictures need the window's screen.
    // Nothing runs yet; a view that cannot be made leaves the 2D one.
    static_cast<void>(m_frame->SwitchMainView(CMainFrame::kViewSimulation3d));

    // Never less than 200 x 20 under the start-up size, and that measured from at least the
    // default size, so that a small saved window cannot shrink the limit session by session.
    const QSize start = m_frame->size();
    m_frame->setMinimumSize(std::max(start.width(), kStartWidth) - 200,
                            std::max(start.height(), kStartHeight) - 20);

    const QSize screen = ScreenSize();
    if (screen.width() < kMinScreenWidth || screen.height() < kMinScreenHeight) {
        CMessageSink::ShowMessage("RUVO necesita una resolución\nmás alta. Al menos de 1024x768.");
        m_frame->hide();
        ExitInstance();
        return false;
    }
    m_frame->RefreshStatusBar();
    m_idleTimer.start();

    // A scenario on the command line opens as "&Abrir" opens the file it chose.
    if (!arguments.isEmpty() && !arguments.constFirst().isEmpty()) {
        // A file that cannot be read has been said.
        static_cast<void>(m_doc->OpenFile(arguments.constFirst().toStdString()));
        m_frame->RefreshStatusBar();
        m_frame->UpdateCommandStates();
    }
    return true;
}

int CRuvo01App::ExitInstance() {
    m_idleTimer.stop();
    // The frame stops a run and takes its views away before the document they observe goes.
    m_frame.reset();
    m_doc.reset();
    if (m_sink) {
        CMessageSink::Install(m_previousSink);
        m_previousSink = nullptr;
        m_sink.reset();
    }
    return 0;
}

void CRuvo01App::SetScreenSizeOverride(const QSize& size) {
    m_screenOverride = size;
}

QSize CRuvo01App::ScreenSize() const {
    if (!m_screenOverride.isEmpty()) {
        return m_screenOverride;
    }
    const QScreen* screen = m_frame && m_frame->windowHandle() ? m_frame->windowHandle()->screen() : nullptr;
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    // Device pixels, as the screen's resolution counts them.
    return screen ? screen->size() * screen->devicePixelRatio() : QSize();
}

bool CRuvo01App::OnIdle() {
    if (!m_frame || !m_doc || !m_doc->IsRunning()) {
        return false;
    }
    m_frame->RefreshTimePane();
    m_frame->RefreshDataPage();
    m_frame->RefreshStatusBar();
    m_frame->UpdateCommandStates();
    return true;
}

CRuvo01Doc* CRuvo01App::GetDocument() const {
    return m_doc.get();
}

CMainFrame* CRuvo01App::GetMainFrame() const {
    return m_frame.get();
}
