#pragma once

#include "core/CCelestialBody.h"
#include "core/CSimulation.h"
#include "document/CDocumentObserver.h"
#include "document/CRuvo01Doc.h"
#include "graphs/CPageDataObject.h"
#include "shell/CFileChooser.h"
#include "shell/CMainFrame.h"
#include "shell/CRuvo01App.h"
#include "support/RecordingSink.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QMessageBox>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Answers every modal dialog that opens while it lives: records the texts of message boxes and
// presses the button whose text is next in its script (or the escape button when the script is
// empty); other dialogs are handed to onDialog, or rejected.
class ModalResponder {
public:
    ModalResponder() {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start();
    }

    void Answer(const QString& buttonText) { m_script.push_back(buttonText); }
    void OnDialog(std::function<void(QDialog*)> handler) { m_onDialog = std::move(handler); }
    // Called with each message box while it is on the screen, before it is answered.
    void OnMessageBox(std::function<void(QMessageBox*)> handler) { m_onBox = std::move(handler); }
    const std::vector<QString>& Texts() const { return m_texts; }
    const std::vector<QString>& Titles() const { return m_titles; }
    const std::vector<QStringList>& Buttons() const { return m_buttons; }

private:
    void Poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == m_handled) {
            return;
        }
        m_handled = modal;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            if (m_onBox) {
                m_onBox(box);
            }
            m_texts.push_back(box->text());
            m_titles.push_back(box->windowTitle());
            QStringList names;
            QAbstractButton* chosen = nullptr;
            const QString wanted = m_script.empty() ? QString() : m_script.front();
            for (QAbstractButton* button : box->buttons()) {
                names.push_back(button->text());
                // Scripts name a button by its text without the mnemonic mark.
                if (QString(button->text()).remove(u'&') == wanted) {
                    chosen = button;
                }
            }
            m_buttons.push_back(names);
            if (!m_script.empty()) {
                m_script.erase(m_script.begin());
            }
            if (!chosen) {
                chosen = box->escapeButton() ? box->escapeButton() : box->buttons().value(0);
            }
            QTimer::singleShot(0, chosen, [chosen] { chosen->click(); });
        } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            if (m_onDialog) {
                m_onDialog(dialog);
            } else {
                QTimer::singleShot(0, dialog, [dialog] { dialog->reject(); });
            }
        }
    }

    QTimer m_timer;
    QPointer<QWidget> m_handled; // null again once that dialog is gone
    std::vector<QString> m_script;
    std::vector<QString> m_texts;
    std::vector<QString> m_titles;
    std::vector<QStringList> m_buttons;
    std::function<void(QDialog*)> m_onDialog;
    std::function<void(QMessageBox*)> m_onBox;
};

// Records every hint the document sends.
class HintRecorder : public CDocumentObserver {
public:
    explicit HintRecorder(CRuvo01Doc* doc) : m_doc(doc) { m_doc->AddObserver(this); }
    ~HintRecorder() override { m_doc->RemoveObserver(this); }
    HintRecorder(const HintRecorder&) = delete;
    HintRecorder& operator=(const HintRecorder&) = delete;

    void OnUpdate(int hint, const CCelestialBody*) override { m_hints.push_back(hint); }
    int Count(int hint) const { return static_cast<int>(std::count(m_hints.begin(), m_hints.end(), hint)); }
    void Clear() { m_hints.clear(); }

private:
    CRuvo01Doc* m_doc;
    std::vector<int> m_hints;
};

// Gives the file commands scripted paths instead of the dialogs; an empty path is a cancel.
class ScriptedChooser : public CFileChooser {
public:
    bool ChooseOpenPath(QWidget*, std::string& path) override { return Next(m_openPaths, path, m_opens); }
    bool ChooseSavePath(QWidget*, std::string& path) override { return Next(m_savePaths, path, m_saves); }
    void OpenWith(const std::string& path) { m_openPaths.push_back(path); }
    void SaveWith(const std::string& path) { m_savePaths.push_back(path); }
    int Opens() const { return m_opens; }
    int Saves() const { return m_saves; }

private:
    static bool Next(std::vector<std::string>& paths, std::string& path, int& count) {
        ++count;
        if (paths.empty()) {
            return false;
        }
        path = paths.front();
        paths.erase(paths.begin());
        return !path.empty();
    }
    std::vector<std::string> m_openPaths;
    std::vector<std::string> m_savePaths;
    int m_opens = 0;
    int m_saves = 0;
};

inline CCelestialBody MakeBody(const char* name, double mass, const CVector3& position,
                               const CVector3& velocity, int colour = 0x00FFFFFF) {
    CCelestialBody body;
    body.SetName(name);
    body.SetMass(mass);
    body.SetRadius(1.0e6);
    body.SetPosition(position);
    body.SetVelocity(velocity);
    body.SetColour(colour);
    return body;
}

// A sun with two planets on the x axis moving along z, as the 2D view shows them.
inline void InsertSolarBodies(CRuvo01Doc& doc) {
    CCelestialBody sun = MakeBody("Sol", 1.989e30, CVector3(0, 0, 0), CVector3(0, 0, 0), 0x0000FFFF);
    CCelestialBody earth =
        MakeBody("Tierra", 5.97e24, CVector3(1.496e11, 0, 0), CVector3(0, 0, 29790), 0x00FF0000);
    CCelestialBody mars =
        MakeBody("Marte", 6.421e23, CVector3(-2.2794e11, 0, 0), CVector3(0, 0, -24130), 0x000000FF);
    EXPECT_GE(doc.InsertBody(sun), 0);
    EXPECT_GE(doc.InsertBody(earth), 0);
    EXPECT_GE(doc.InsertBody(mars), 0);
}

inline std::vector<CCelestialBody> CopyBodies(const CRuvo01Doc& doc) {
    std::vector<CCelestialBody> bodies(static_cast<std::size_t>(doc.GetBodyCount()));
    for (int i = 0; i < doc.GetBodyCount(); ++i) {
        doc.GetBodyCopy(i, bodies[static_cast<std::size_t>(i)]);
    }
    return bodies;
}

inline std::string BundledExample() {
    return std::string(RUVO_SOURCE_DIR) + "/examples/sistema-solar.rvm";
}

// Starts the application as the program does, with its settings and current directory in a
// folder of the test's own, and ends it afterwards.
class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_folder.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_folder.path());
        m_previousDir = QDir::currentPath();
        QDir::setCurrent(m_folder.path());
        m_app = CRuvo01App::Instance();
        ASSERT_NE(m_app, nullptr);
    }
    void TearDown() override {
        m_sink.reset();
        if (m_app) {
            m_app->SetScreenSizeOverride(QSize());
            m_app->ExitInstance();
        }
        QDir::setCurrent(m_previousDir);
    }

    // Starts up; messages from then on are recorded instead of shown.
    bool Start(const QStringList& arguments = {}) {
        const bool started = m_app->InitInstance(arguments);
        m_sink = std::make_unique<RecordingSink>();
        return started;
    }
    CMainFrame* Frame() const { return m_app->GetMainFrame(); }
    CRuvo01Doc* Doc() const { return m_app->GetDocument(); }
    CSimulation& Engine() const { return m_app->GetDocument()->GetSimulation(); }
    QString Path(const QString& name) const { return m_folder.filePath(name); }
    void Trigger(int command) const { Frame()->GetAction(command)->trigger(); }
    // Runs command while act() is done in the dialog of type Dialog it opens modally.
    template <typename Dialog> void WithDialog(int command, const std::function<void(Dialog&)>& act) {
        bool acted = false;
        ModalResponder responder;
        responder.OnDialog([&](QDialog* dialog) {
            auto* ours = qobject_cast<Dialog*>(dialog);
            ASSERT_NE(ours, nullptr);
            acted = true;
            act(*ours);
        });
        Trigger(command);
        EXPECT_TRUE(acted) << "the dialog never showed";
    }
    bool Enabled(int command) const { return Frame()->GetAction(command)->isEnabled(); }
    QString Pane(int pane) const { return Frame()->GetPaneText(pane); }

    QTemporaryDir m_folder;
    QString m_previousDir;
    CRuvo01App* m_app = nullptr;
    std::unique_ptr<RecordingSink> m_sink;
};
