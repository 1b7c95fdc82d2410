#pragma once

#include "document/CAtomicFile.h"

#include <string>

class CBodyList;

// Writes states as CSV rows, one per body, through the atomic writer: the target takes the new
// rows only when Commit succeeds, so a run that fails or is interrupted never leaves a file that
// looks complete. Used by one thread at a time (opened on the main thread, filled by the consumer
// thread, committed on the main thread after the join).
class CCsvStateWriter {
public:
    static constexpr const char* kHeader = "step,time,id,name,x,y,z,vx,vy,vz,ax,ay,az,kinetic,potential";

    CCsvStateWriter() = default;
    virtual ~CCsvStateWriter() = default; // an uncommitted file is discarded
    CCsvStateWriter(const CCsvStateWriter&) = delete;
    CCsvStateWriter& operator=(const CCsvStateWriter&) = delete;

    // Creates the temporary file and writes the header: 0, or -1 with the reason in error.
    [[nodiscard]] int Open(const std::string& path, std::string& error);
    // One row per body of state (step number, the list's time in s, positions in m, velocities
    // in m/s, accelerations in m/s^2, energies in J as the list holds them). 0, or -1 once any
    // write has failed; later calls then do nothing.
    [[nodiscard]] int WriteState(long long step, const CBodyList& state);
    // Flushes, closes and renames over the target: 0, or -1 with the reason in error (the
    // temporary file removed).
    [[nodiscard]] int Commit(std::string& error);
    // Removes the temporary file.
    void Discard();
    bool HasFailed() const { return m_file.GetError() != 0; }

private:
    CAtomicFile m_file;
    std::string m_path;
    std::string m_row; // reused for every row
};
