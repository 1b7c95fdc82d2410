#pragma once

#include "core/CBodyList.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

// The recorded states of a run, one record per step, oldest first. Records are immutable once
// appended and are handed out as shared read-only objects that stay valid after a clear, so
// the graphs may read while the compute thread appends. Thread-safe (its own lock).
class CRunHistory {
public:
    using Record = std::shared_ptr<const CBodyList>;

    CRunHistory() = default;
    virtual ~CRunHistory() = default;

    // Takes ownership of the record; 0 (nothing happens for no record), -1 when it cannot be stored.
    int Append(std::unique_ptr<CBodyList> record);
    void DeleteAll();
    int GetCount() const;
    // Record index (0 = oldest), or none.
    Record GetRecord(int index) const;
    // Approximate memory held by the records, in bytes.
    std::size_t GetMemoryBytes() const;
    // Approximate memory one record of count bodies takes, in bytes.
    static std::size_t RecordBytes(int count);

private:
    mutable std::mutex m_lock;
    std::vector<Record> m_records;
    std::size_t m_bytes = 0;
};
