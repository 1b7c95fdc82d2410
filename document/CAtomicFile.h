#pragma once

#include <string>
#include <string_view>

// Replaces a file all at once: the bytes go into a hidden temporary file beside the target
// (symbolic links followed, so a link keeps pointing at the file it names), which is renamed
// over the target only when every byte was written and flushed to the disk. Until then, and
// whenever something fails, the old file stays as it was. Scenario files and the graphs'
// exports are written this way. One object per file; any thread, one thread per object.
class CAtomicFile {
public:
    CAtomicFile() = default;
    // Removes the temporary file of a write that was not committed.
    ~CAtomicFile();
    CAtomicFile(const CAtomicFile&) = delete;
    CAtomicFile& operator=(const CAtomicFile&) = delete;

    // Creates the temporary file for path, with the target's permissions (or a new file's).
    // 0, or -1 when path is empty, not a regular writable file, or its folder takes no file.
    int Open(const std::string& path);
    // 0, or -1 when the bytes could not all be written (the commit will then fail too).
    int Append(std::string_view bytes);
    // Flushes, closes and renames over the target: 0 when the target now holds what was
    // appended, -1 otherwise (the temporary file is removed, the target unchanged).
    int Commit();
    // Drops what was written; the target stays as it was.
    void Discard();

    // Open, Append and Commit in one: 0 or -1.
    static int Write(const std::string& path, std::string_view bytes);

    // Called, when set, on the opening thread as soon as a temporary file exists and before a
    // byte goes into it: lets a test hold a writer in the middle of a write. Process-wide; none
    // by default.
    static void SetOpenedHook(void (*hook)());

private:
    int m_fd = -1;
    bool m_failed = false;
    std::string m_temporary;
    std::string m_target;
    std::string m_folder;
};
