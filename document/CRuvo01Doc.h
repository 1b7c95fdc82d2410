#pragma once

#include "core/CBodyList.h"
#include "core/CIntegrator.h"
#include "core/CSimulation.h"
#include "core/CStateBuffer.h"
#include "document/CBodySnapshot.h"
#include "document/CDocumentFiles.h"
#include "document/CDocumentHost.h"
#include "document/CDocumentObserver.h"
#include "document/COptionalSettings.h"
#include "document/CScenarioEditor.h"
#include "document/CScenarioFile.h"
#include "units/CDistanceMeasure.h"
#include "units/CTimeMeasure.h"
#include "units/CVelocityMeasure.h"

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The one document: owns the engine, the integrator and the hand-off, keeps the active body,
// the time display unit and the global trail option, and announces every change to its
// observers with a numbered hint. The single door through which the windows read and change
// the scenario. User-interface thread only, except where a comment says any thread.
class CRuvo01Doc {
public:
    static constexpr const char* kNewTitle = "[Nuevo]";

    // A message shown by the last LoadScenario or SaveScenario, with the file line it concerns
    // (1-based; 0 when it concerns no line).
    struct FileProblem {
        std::string message;
        int line = 0;
    };

    CRuvo01Doc();
    virtual ~CRuvo01Doc();
    CRuvo01Doc(const CRuvo01Doc&) = delete;
    CRuvo01Doc& operator=(const CRuvo01Doc&) = delete;

    // New-document routine: title "[Nuevo]", the integrator lent to the engine, the default scales,
    // the simulated time back to 0. Not while a run is in progress.
    int OnNewDocument();

    void AddObserver(CDocumentObserver* observer);
    void RemoveObserver(CDocumentObserver* observer);
    // kHintVelocityDragged and kHintPositionDragged (a body dragged in a view) also mark the
    // scenario modified.
    void UpdateAllViews(int hint, const CCelestialBody* body = nullptr);
    void SetHost(CDocumentHost* host);
    CDocumentHost* GetHost() const;
    // The door for the user's edits of bodies, each one undoable step (see CScenarioEditor).
    CScenarioEditor& GetEditor();

    // ---- Bodies.
    // The new id, or -1 (no hint then). During a run the host stops the run first.
    [[nodiscard]] int InsertBody(CCelestialBody& body);
    int GetBodyCount() const;                               // any thread
    int GetBodyCopy(int index, CCelestialBody& out) const;  // any thread: 0 or -1
    int GetBodyCopyById(int id, CCelestialBody& out) const; // any thread: 0 or -1
    // The stored bodies, for a stopped or paused scenario only: while a run is in progress the
    // compute thread rewrites them, so these give none then and callers take copies instead.
    CCelestialBody* GetBodyById(int id);
    CCelestialBody* GetBodyAt(int index);
    int ModifyBody(const CCelestialBody& body);
    // kHintRemoving and kHintActiveBody; -1 (no hint) when no body has the id.
    [[nodiscard]] int DeleteBody(int id);
    CCelestialBody* GetActiveBody(); // the stored active body; none while a run is in progress
    // Any thread: copy of the active body; 0, or -1 when there is none.
    int GetActiveBodyCopy(CCelestialBody& out) const;
    int GetActiveBodyId() const; // any thread: the active body's id, -1 when there is none
    // A body makes its id the active one (kHintActiveBody); none only forgets the pointer, the id
    // stays.
    void SetActiveBody(const CCelestialBody* body);
    int SetActiveBodyById(int id);
    // Any thread: the body of this id in both lists, as it is now.
    CBodySnapshot CaptureBody(int id) const;
    // No run in progress: puts the body back exactly as captured (both lists, places included),
    // sending kHintInserted when it comes back, kHintRemoving and kHintActiveBody when it goes
    // (as DeleteBody), and the given hint when it stays and changes. The run state stays as it is. 0, or -1
    // (nothing changed, no hint) while a run is in progress or when a list has no room.
    [[nodiscard]] int RestoreBody(const CBodySnapshot& state, int hint);
    // "Establecer Objetos Iniciales": the initial bodies become a copy of the working ones; an
    // edit, so the scenario is modified.
    int SetInitialFromWorking();
    void CopyInitialBodies(std::vector<CCelestialBody>& out) const;
    // No run in progress: the initial bodies become these. 0, or -1 while a run is in progress.
    [[nodiscard]] int RestoreInitialBodies(const std::vector<CCelestialBody>& bodies);
    // Whether hint, told of body, changes how the active body shows against the frame: the
    // active body itself changed, or a body the frame moves with did (an inserted body is not
    // yet the active one). The data page and the status bar follow the same rule.
    bool ChangeMovesActiveBody(int hint, const CCelestialBody* body) const;

    // ---- Scales, time step, time display unit (set ones mark the scenario modified). A setter
    // takes only a measure that passes CMeasure::CheckScale; otherwise it returns -1 and
    // changes nothing (no hint, no modified flag).
    CDistanceMeasure GetDistanceScale() const;
    [[nodiscard]] int SetDistanceScale(const CDistanceMeasure& scale); // kHintDistanceScale
    double GetDistanceScaleSI() const;
    float GetDistanceScaleSIf() const;
    CVelocityMeasure GetVelocityScale() const;
    [[nodiscard]] int SetVelocityScale(const CVelocityMeasure& scale); // kHintVelocityScale
    double GetVelocityScaleSI() const;
    CTimeMeasure GetTimeStep() const;
    [[nodiscard]] int SetTimeStep(const CTimeMeasure& step);
    CTimeMeasure GetTimeDisplayUnit() const;
    [[nodiscard]] int SetTimeDisplayUnit(const CTimeMeasure& unit);
    // Raised by every change of the scales, the time step or the reference frame: the settings
    // a file or the picture keeps that no undoable edit covers.
    unsigned GetSettingsRevision() const;

    // ---- Integrator. Not while a run is in progress (-1, nothing changed); a pause may change it,
    // and the run goes on with the new one. A change marks the scenario modified.
    CSimulation::IntegratorChoice GetIntegratorChoice() const;
    [[nodiscard]] int SetIntegratorChoice(CSimulation::IntegratorChoice choice);

    // ---- Optional settings: the scenario's settings that older files do not hold; see
    // COptionalSettings. The value a save would now write for key (its default when it is at its default), or
    // empty for a key the document does not keep.
    std::string GetOptionalSetting(const std::string& key) const;

    // "Colisiones: fusionar", kept with the scenario (off in a new one); see CSimulation. A change
    // marks the scenario modified.
    bool GetMergeOnContact() const;
    void SetMergeOnContact(bool on);
    // The engine's merges since the last call, each told to the windows as "&Borrar" tells a
    // removal during a run (kHintRemoving with the absorbed body, then kHintActiveBody); a body
    // that is back by now (a stop restored it) is not told of. Returned, in the order made, for
    // the status bar.
    std::vector<CSimulation::MergeEvent> SettleMerges();

    // ---- Run and frame.
    bool IsRunning() const;
    int RequestStop();
    // Once the run's threads have ended (a stop, a pause, a single step, a run that ended by
    // itself), before the windows are told: the bodies moved without an edit, so the frame is
    // recomputed from them and the modified flag follows what a save would now write.
    void RunSettled();
    CRunHistory::Record GetHistoryState(int index) const;
    [[nodiscard]] int GetHistoryBody(int index, int id, CCelestialBody& out) const;
    CStateBuffer& GetStateBuffer();
    CSimulation& GetSimulation();
    const CSimulation& GetSimulation() const;
    CIntegrator& GetIntegrator();
    // type is the dialog's choice, a CReferenceFrame::Mode's value. kHintFrame.
    int SetReferenceFrame(int type, int bodyId);
    int GetReferenceFrameMode() const;
    CVector3 GetFrameOrigin() const;
    std::string GetFrameLabel() const; // "Origen Absoluto", "Origen C.M.", "Origen <name>" or "error"
    int GetTrailOption() const;
    void SetTrailOption(int on);
    int SetTrailForAll(int on);
    // "Nombres": the views write each body's name beside it. Read by the display thread.
    int GetNamesOption() const;
    void SetNamesOption(int on);
    void RefreshStatusBar();

    // ---- Scenario and files.
    // No bodies, no recording, the simulated time at 0. -1 while a run is in progress.
    [[nodiscard]] int ResetScenario();
    // 0, or -1 when the file could not be written. Also during a run: it writes the working bodies.
    [[nodiscard]] int SaveScenario(const std::string& path);
    // 0 when the file was opened and read (it may still have complained: see GetLastFileProblems),
    // -1 when it could not be opened or while running; then the scenario is as it was. A read that
    // kept nothing (no body, no scales) leaves the scenario unmodified.
    [[nodiscard]] int LoadScenario(const std::string& path);
    // The messages of the last LoadScenario or SaveScenario, in the order shown.
    const std::vector<FileProblem>& GetLastFileProblems() const;
    // The line of the first of them that concerns a line, 0 when none does.
    int GetLastErrorLine() const;
    // Why the last LoadScenario could not open its file: a CScenarioFile::kRead... code.
    int GetLastReadError() const;
    // The file commands: the unsaved-changes question, the dialogs through the host, title and
    // path. "&Nuevo" and "&Abrir" stop a run through the host only once they go on; saving leaves
    // the run as it is. 0 when done, -1 when cancelled or failed.
    [[nodiscard]] int FileNew();
    [[nodiscard]] int FileOpen();
    [[nodiscard]] int FileSave();
    [[nodiscard]] int FileSaveAs();
    // Opens path as "&Abrir" would after its dialog (the command line uses it): stops a run first.
    [[nodiscard]] int OpenFile(const std::string& path);
    // Opens path as a new unnamed scenario (a bundled example, which "&Grabar" must never write
    // over): the unsaved-changes question, the run stopped, the file read, and then no file of
    // its own. 0 when done, -1 when cancelled or the file could not be read.
    [[nodiscard]] int OpenAsNew(const std::string& path);
    // Replaces the scenario with a new unnamed one that fill builds in the emptied document
    // (fill returns 0, or -1 to leave it empty), after stopping a run. The unsaved-changes
    // question is the caller's, before it asks for what to build. Returns what fill returned.
    [[nodiscard]] int NewScenarioFrom(const std::function<int(CRuvo01Doc&)>& fill);
    // Asks "¿Desea guardar los cambios en %s?" when modified; false when the user cancelled.
    [[nodiscard]] bool SaveModified();
    const std::string& GetTitle() const;
    void SetTitle(const std::string& title);
    const std::string& GetPathName() const; // full path of the file, empty for a new scenario
    bool IsModified() const;
    // Cleared, the scenario as it stands becomes the one a save is compared with.
    void SetModified(bool modified);
    // Whether a save would now write something other than the file last written or read (or,
    // for a new scenario, than the scenario as it was made). Always true after a file that
    // could be read only in part.
    bool DiffersFromFile() const;

private:
    // The file commands reach the scenario, its title and its saved text directly.
    friend class CDocumentFiles;

    void Problem(const std::string& message, int line);
    // What a save would write now.
    CScenarioFile::Contents SaveContents() const;
    // The scenario as it stands is what the file (or a new scenario) holds.
    void MarkUnchanged();
    // The flag alone, told to the host when it changes.
    void ShowModified(bool modified);
    // Before the hint of an insertion, a change or (removing) a deletion of the body of this id:
    // a frame that moves with that body is recomputed, so that every view and panel told reads
    // the frame the edit leaves. During a run each drawn state recomputes it instead.
    void FollowFrame(int id, bool removing = false);

    CSimulation m_engine;
    CIntegrator m_integrator;
    CStateBuffer m_stateBuffer;
    CTimeMeasure m_timeDisplayUnit;
    int m_trailOption = 0;
    std::atomic<int> m_namesOption{0};
    std::atomic<int> m_activeBodyId{-1}; // read by the copy lookups from any thread
    bool m_hasActiveBody = false;
    std::string m_title;
    std::string m_pathName;
    bool m_modified = false;
    // The text of the file last written or read, as a save writes it; none after a partial read.
    std::optional<std::string> m_fileText;
    std::vector<CDocumentObserver*> m_observers;
    std::vector<FileProblem> m_fileProblems;
    int m_lastReadError = CScenarioFile::kReadOk;
    CDocumentHost* m_host = nullptr;
    unsigned m_settingsRevision = 0;
    CScenarioEditor m_editor{*this};
    CDocumentFiles m_files{*this};
};
