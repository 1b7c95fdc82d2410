#pragma once

#include <functional>
#include <string>

class CRuvo01Doc;

// The document's file commands: reading and writing the scenario with the messages they show,
// the unsaved-changes question, the file dialogs through the host, and the title and path that
// follow a file. The document owns one and hands its public file commands to it.
// User-interface thread only.
class CDocumentFiles {
public:
    explicit CDocumentFiles(CRuvo01Doc& doc);
    CDocumentFiles(const CDocumentFiles&) = delete;
    CDocumentFiles& operator=(const CDocumentFiles&) = delete;

    // As CRuvo01Doc's functions of the same names.
    [[nodiscard]] int SaveScenario(const std::string& path);
    int LoadScenario(const std::string& path);
    [[nodiscard]] int FileNew();
    [[nodiscard]] int FileOpen();
    [[nodiscard]] int FileSave();
    [[nodiscard]] int FileSaveAs();
    [[nodiscard]] int OpenFile(const std::string& path);
    [[nodiscard]] int OpenAsNew(const std::string& path);
    [[nodiscard]] int NewScenarioFrom(const std::function<int(CRuvo01Doc&)>& fill);
    bool SaveModified();

private:
    // A run stops before another scenario replaces this one; a pause is ended too.
    void StopRunForFile();
    [[nodiscard]] int SaveToChosenPath();
    // The file path now holds text (what a save wrote or a read left in the document).
    void AdoptFile(const std::string& path, std::string text);

    CRuvo01Doc& m_doc;
};
