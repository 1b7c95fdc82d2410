#include "document/CDocumentFiles.h"

#include "core/CMessageSink.h"
#include "document/CFileError.h"
#include "document/COptionalSettings.h"
#include "document/CRuvo01Doc.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

CDocumentFiles::CDocumentFiles(CRuvo01Doc& doc) : m_doc(doc) {}

int CDocumentFiles::SaveScenario(const std::string& path) {
    m_doc.m_fileProblems.clear();
    const CScenarioFile::Contents contents = m_doc.SaveContents();

    CScenarioFile::WriteResult result;
    const int written = CScenarioFile::Write(path, contents, result);
    if (result.error != 0) {
        // The system's reason, whichever line it struck: a full disk is no fault of the format.
        m_doc.Problem("No se puede grabar el fichero " + path + ": " + CFileError::Text(result.error), 0);
    } else if (result.notCreated || result.scalesRefused) {
        m_doc.Problem("No se puede grabar el fichero " + path, 0);
    } else if (result.scalesFailed) {
        m_doc.Problem("Error durante la grabación de las escalas.", 0);
    } else if (result.bodiesFailed) {
        m_doc.Problem("Error durante la grabacion de los cuerpos", 0);
    } else if (result.closeFailed) {
        m_doc.Problem("Error durante el cierre del fichero", 0);
    }
    if (written != 0) {
        return -1;
    }
    AdoptFile(path, CScenarioFile::Format(contents));
    return 0;
}

int CDocumentFiles::LoadScenario(const std::string& path) {
    m_doc.m_fileProblems.clear();
    m_doc.m_lastReadError = CScenarioFile::kReadOk;
    if (m_doc.IsRunning()) {
        return -1;
    }
    // The whole file is read before anything is replaced, so a file that cannot be opened
    // leaves the user's scenario as it was.
    CScenarioFile::Contents contents;
    const int read = CScenarioFile::Read(path, contents);
    m_doc.m_lastReadError = contents.readError;
    if (read != 0) {
        m_doc.Problem("No se puede abrir el fichero " + path, 0);
        return -1;
    }
    // No run is in progress while a file is read.
    static_cast<void>(m_doc.ResetScenario());

    if (contents.scalesRead) {
        // The reader took only scales the setters take.
        static_cast<void>(m_doc.SetTimeStep(contents.timeStep));
        static_cast<void>(m_doc.SetDistanceScale(contents.distanceScale));
        static_cast<void>(m_doc.SetVelocityScale(contents.velocityScale));
    } else {
        m_doc.Problem("Error durante la lectura de las escalas.", contents.scalesErrorLine);
    }
    COptionalSettings::Apply(m_doc, contents.optionalSettings);
    // Every record left out is said once, with how many there were: a large file would
    // otherwise bring up one box per record.
    int leftOut = contents.recordsNotKept;
    int firstLeftOutLine = contents.notKeptLines.empty() ? 0 : contents.notKeptLines.front();
    for (std::size_t i = 0; i < contents.bodies.size(); ++i) {
        CCelestialBody body = contents.bodies[i];
        if (m_doc.InsertBody(body) < 0) {
            if (leftOut == contents.recordsNotKept) {
                firstLeftOutLine = contents.bodyLines[i];
            }
            ++leftOut;
        }
    }
    if (leftOut > 0) {
        m_doc.Problem(
            "Cuerpo no insertado. (" + std::to_string(leftOut) +
                (leftOut == 1 ? " cuerpo no cabe en la simulación)" : " cuerpos no caben en la simulación)"),
            firstLeftOutLine);
    }
    if (!contents.bodiesRead) {
        m_doc.Problem("Error durante la lectura de los cuerpos", contents.bodiesErrorLine);
    }
    if (contents.closeFailed) {
        m_doc.Problem("Error durante el cierre del fichero", 0);
    }
    m_doc.UpdateAllViews(CDocumentObserver::kHintFrame);

    if (m_doc.m_fileProblems.empty()) {
        AdoptFile(path, CScenarioFile::Format(m_doc.SaveContents()));
    } else if (contents.scalesRead || m_doc.m_engine.GetBodyCount() > 0) {
        // Only part of the file is here: "&Grabar" must ask for a name rather than overwrite the
        // file with what could be read, and nothing the document holds is what the file holds.
        m_doc.m_fileText.reset();
        m_doc.SetModified(true);
    }
    // A file of which nothing was kept leaves the empty scenario, with nothing to save.
    if (m_doc.m_host) {
        m_doc.m_host->ScenarioReplaced();
    }
    return 0;
}

void CDocumentFiles::AdoptFile(const std::string& path, std::string text) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(fs::path(path), ec);
    m_doc.m_pathName = ec ? path : absolute.lexically_normal().string();
    m_doc.m_title = fs::path(path).filename().string();
    m_doc.m_fileText = std::move(text);
    m_doc.m_modified = false;
    if (m_doc.m_host) {
        m_doc.m_host->TitleChanged();
    }
}

void CDocumentFiles::StopRunForFile() {
    if (m_doc.m_host) {
        m_doc.m_host->StopRun();
    }
    // A pause leaves no thread behind; the scenario that follows starts afresh.
    if (m_doc.m_engine.GetRunState() == CSimulation::kPaused) {
        m_doc.m_engine.RequestStop();
    }
}

// The question comes before the run is stopped: "Cancelar" must leave the run, the pause, the
// bodies and the time as they were, and "Sí" saves the working bodies as they are now.
int CDocumentFiles::FileNew() {
    if (!SaveModified()) {
        return -1;
    }
    StopRunForFile();
    return m_doc.ResetScenario();
}

int CDocumentFiles::FileOpen() {
    if (!SaveModified() || !m_doc.m_host) {
        return -1;
    }
    std::string path;
    if (!m_doc.m_host->ChooseOpenPath(path) || path.empty()) {
        return -1;
    }
    return OpenFile(path);
}

int CDocumentFiles::OpenFile(const std::string& path) {
    StopRunForFile();
    return LoadScenario(path);
}

int CDocumentFiles::OpenAsNew(const std::string& path) {
    if (!SaveModified()) {
        return -1;
    }
    StopRunForFile();
    if (LoadScenario(path) != 0) {
        return -1;
    }
    // What was read stays; only the file is forgotten, so saving asks for a name.
    m_doc.m_title = CRuvo01Doc::kNewTitle;
    m_doc.m_pathName.clear();
    if (m_doc.m_host) {
        m_doc.m_host->TitleChanged();
    }
    return 0;
}

int CDocumentFiles::NewScenarioFrom(const std::function<int(CRuvo01Doc&)>& fill) {
    StopRunForFile();
    if (m_doc.ResetScenario() != 0) {
        return -1;
    }
    const int filled = fill(m_doc);
    m_doc.UpdateAllViews(CDocumentObserver::kHintFrame);
    // Built from nothing the user typed, and built again the same way: nothing to lose yet.
    m_doc.m_modified = false;
    if (m_doc.m_host) {
        m_doc.m_host->TitleChanged();
        m_doc.m_host->ScenarioReplaced();
    }
    return filled;
}

// Saving never touches the run: a run goes on, a pause stays.
int CDocumentFiles::FileSave() {
    if (m_doc.m_pathName.empty() || m_doc.m_title == CRuvo01Doc::kNewTitle) {
        return SaveToChosenPath();
    }
    return SaveScenario(m_doc.m_pathName);
}

int CDocumentFiles::FileSaveAs() {
    return SaveToChosenPath();
}

int CDocumentFiles::SaveToChosenPath() {
    if (!m_doc.m_host) {
        return -1;
    }
    std::string path;
    if (!m_doc.m_host->ChooseSavePath(path) || path.empty()) {
        return -1;
    }
    std::error_code ec;
    if (fs::exists(fs::path(path), ec) &&
        CMessageSink::AskYesNo("El fichero " + path + " ya existe. ¿Desea reemplazarlo?") !=
            CMessageSink::kYes) {
        return -1;
    }
    return SaveScenario(path);
}

bool CDocumentFiles::SaveModified() {
    if (!m_doc.m_modified && m_doc.m_engine.GetRunState() != CSimulation::kStopped &&
        m_doc.DiffersFromFile()) {
        // A run moves the bodies on from what a save during it wrote, without an edit to say so.
        m_doc.ShowModified(true);
    }
    if (!m_doc.m_modified) {
        return true;
    }
    const int answer = CMessageSink::AskYesNoCancel("¿Desea guardar los cambios en " + m_doc.m_title + "?");
    if (answer == CMessageSink::kYes) {
        return FileSave() == 0;
    }
    return answer == CMessageSink::kNo;
}
