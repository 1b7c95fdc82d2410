#pragma once

#include "document/CEditRecorder.h"

#include <string>

class CCelestialBody;
class CRuvo01Doc;

// The door for every edit a user makes to the bodies, from a menu command or a view: applies it
// through the document's operations and hands it to the recorder (the main frame's undo stack)
// as one undoable step named "<verb> <body name>". The document owns one; windows reach it with
// CRuvo01Doc::GetEditor(). User-interface thread only. During a run the edits are applied all
// the same; the recorder decides whether to keep them.
class CScenarioEditor {
public:
    // The verbs of the steps' names.
    static constexpr const char* kInsert = "Insertar";
    static constexpr const char* kPaste = "Pegar";
    static constexpr const char* kModify = "Modificar";
    static constexpr const char* kDelete = "Borrar";
    static constexpr const char* kMove = "Mover";
    static constexpr const char* kVelocity = "Cambiar velocidad";
    static constexpr const char* kSetInitial = "Establecer Objetos Iniciales";
    static constexpr const char* kTrail = "Rastro";

    explicit CScenarioEditor(CRuvo01Doc& doc);
    CScenarioEditor(const CScenarioEditor&) = delete;
    CScenarioEditor& operator=(const CScenarioEditor&) = delete;

    // Not owned; null keeps no steps.
    void SetRecorder(CEditRecorder* recorder);
    CEditRecorder* GetRecorder() const;

    // The document's InsertBody (kHintInserted; the body gets its id). A refused body (1000 already)
    // shows "Cuerpo no insertado.". The new id, or -1.
    [[nodiscard]] int InsertBody(CCelestialBody& body, const char* verb = kInsert);
    // The document's ModifyBody (kHintModified). 0, or -1 when no body has the id.
    [[nodiscard]] int ModifyBody(const CCelestialBody& body, const char* verb = kModify);
    // The document's DeleteBody (kHintRemoving and kHintActiveBody). 0, or -1 when no body has the id.
    [[nodiscard]] int DeleteBody(int id, const char* verb = kDelete);
    // A drag that has already changed the body of atStart's id in the working list, as views do
    // it (kHintVelocityDragged or kHintPositionDragged), ended: one step from atStart, the body as the
    // drag found it, to the body as it is now; none when the drag moved nothing (a click). 0, or
    // -1 when the body is gone.
    [[nodiscard]] int BodyDragged(const CCelestialBody& atStart, int hint);
    // "Establecer Objetos Iniciales".
    int SetInitialFromWorking();
    // "Rastro": the option for every body and for bodies inserted later.
    int SetTrailForAll(int on);

private:
    void Record(std::unique_ptr<CEdit> edit);

    CRuvo01Doc& m_doc;
    CEditRecorder* m_recorder = nullptr;
};
