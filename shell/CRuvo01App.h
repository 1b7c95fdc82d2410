#pragma once

#include <QApplication>
#include <QSize>
#include <QStringList>
#include <QTimer>
#include <QTranslator>

#include <memory>

class CMainFrame;
class CMessageSink;
class CQtMessageSink;
class CRuvo01Doc;

// The application object: the settings, the one document, the main window, the message sink
// and the refresh of the status bar while a run is in progress. The document and the window
// live from InitInstance to ExitInstance. User-interface thread only.
class CRuvo01App : public QApplication {
    Q_OBJECT
public:
    static constexpr int kStartWidth = 1024; // pixels
    static constexpr int kStartHeight = 768;
    static constexpr int kMinScreenWidth = 1024;
    static constexpr int kMinScreenHeight = 768;
    static constexpr int kIdleMilliseconds = 100;

    // Also gives Qt's own dialogs (print, files, colours) their Spanish texts.
    CRuvo01App(int& argc, char** argv);
    ~CRuvo01App() override;

    // The OpenGL format every context uses: 2.1 compatibility, depth 24, no multisampling.
    // Must run before the QApplication is created.
    static void SetDefaultSurfaceFormat();
    // The running application object, or null when the QApplication is of another kind.
    static CRuvo01App* Instance();

    // Start-up: settings, the document, the main window at its start-up size, the 3D view in
    // the main pane, the minimum size, the screen check, then a scenario named in arguments
    // (the command line without the program name). false when the application must end.
    [[nodiscard]] bool InitInstance(const QStringList& arguments);
    // Destroys the main window (stopping a run first) and then the document. Safe to repeat.
    int ExitInstance();

    // The screen size the start-up check reads instead of the real one (pixels); an empty
    // size gives the real screen back.
    void SetScreenSizeOverride(const QSize& size);
    // While a run is in progress: the time pane, the data page and the status bar follow it.
    // true when it refreshed.
    bool OnIdle();

    CRuvo01Doc* GetDocument() const;
    CMainFrame* GetMainFrame() const;

    // The settings of the program's first versions, which lived under a folder name with spaces
    // ("Local AppWizard-Generated Applications/ruvo01"), copied key by key with their values into
    // today's file while that does not exist yet. true when it copied.
    static bool AdoptOldSettings();

private:
    // Qt's Spanish translations, whatever language the desktop has; false when they are not
    // installed, and Qt's dialogs then stay in English.
    bool LoadQtTranslations();
    QSize ScreenSize() const;

    std::unique_ptr<CRuvo01Doc> m_doc;
    std::unique_ptr<CMainFrame> m_frame;
    std::unique_ptr<CQtMessageSink> m_sink;
    CMessageSink* m_previousSink = nullptr;
    QTimer m_idleTimer;
    QSize m_screenOverride;
    QTranslator m_qtTranslator;
};
