#pragma once

#include "core/CRunRecord.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

// The recorded states of a run, one record per step, oldest first. Records are immutable once
// appended and are handed out as shared read-only objects that stay valid after a clear, so
// the graphs may read while the compute thread appends. Thread-safe (its own lock).
class CRunHistory {
public:
    using Record = std::shared_ptr<const CRunRecord>;

    CRunHistory() = default;
    virtual ~CRunHistory() = default;

    // Takes (a share of) the record; 0 (nothing happens for no record), -1 when it cannot be stored.
    [[nodiscard]] int Append(Record record);
    // After a clear of a large history the freed memory goes back to the system.
    void DeleteAll();
    int GetCount() const;
    // Record index (0 = oldest), or none.
    Record GetRecord(int index) const;
    // Approximate memory held by the records and their rosters, in bytes.
    std::size_t GetMemoryBytes() const;
    // What appending a record of count bodies with this roster would add to GetMemoryBytes: its
    // states, and the roster when the last record appended had another.
    std::size_t BytesToAppend(const CRunRecord::Roster& roster, int count) const;
    // Approximate memory of one record's states, and of a roster, of count bodies.
    static std::size_t RecordBytes(int count);
    static std::size_t RosterBytes(int count);

private:
    std::size_t AddedBytes(const CRunRecord::Roster& roster, int count) const; // lock held

    mutable std::mutex m_lock;
    std::vector<Record> m_records;
    CRunRecord::Roster m_lastRoster;     // of the newest record: consecutive records share it
    std::atomic<std::size_t> m_bytes{0}; // changed under the lock, read without it
};
