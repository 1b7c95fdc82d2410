#include "core/CRunHistory.h"

#include <new>
#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// Per record beyond its states: the history's handle and the shared handle's control block.
constexpr std::size_t kRecordOverhead = sizeof(CRunHistory::Record) + 32;

// The allocator keeps freed records for the process: the pages of a long recording stay
// resident after a clear, wedged between later allocations. Past this size they are handed back.
constexpr std::size_t kTrimAfterBytes = std::size_t{16} << 20;

void GiveFreedMemoryBack() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace

int CRunHistory::Append(Record record) {
    if (!record) {
        return 0;
    }
    try {
        std::lock_guard guard(m_lock);
        const std::size_t bytes = AddedBytes(record->GetRoster(), record->GetCount());
        m_records.push_back(std::move(record));
        m_lastRoster = m_records.back()->GetRoster();
        m_bytes += bytes;
    } catch (const std::bad_alloc&) {
        // Out of memory for a long recording: the record is dropped and the caller decides
        // whether to go on recording.
        return -1;
    }
    return 0;
}

void CRunHistory::DeleteAll() {
    std::vector<Record> old;
    std::size_t bytes = 0;
    {
        std::lock_guard guard(m_lock);
        old.swap(m_records);
        m_lastRoster.reset();
        bytes = m_bytes.exchange(0);
    }
    // The records are released here, outside the lock; those a reader still holds live on
    // with the reader.
    old = std::vector<Record>();
    if (bytes >= kTrimAfterBytes) {
        GiveFreedMemoryBack();
    }
}

int CRunHistory::GetCount() const {
    std::lock_guard guard(m_lock);
    return static_cast<int>(m_records.size());
}

CRunHistory::Record CRunHistory::GetRecord(int index) const {
    std::lock_guard guard(m_lock);
    if (index < 0 || index >= static_cast<int>(m_records.size())) {
        return nullptr;
    }
    return m_records[static_cast<std::size_t>(index)];
}

std::size_t CRunHistory::GetMemoryBytes() const {
    return m_bytes.load();
}

std::size_t CRunHistory::BytesToAppend(const CRunRecord::Roster& roster, int count) const {
    std::lock_guard guard(m_lock);
    return AddedBytes(roster, count);
}

std::size_t CRunHistory::AddedBytes(const CRunRecord::Roster& roster, int count) const {
    const std::size_t states = RecordBytes(count);
    return roster && roster != m_lastRoster ? states + RosterBytes(roster->GetCount()) : states;
}

std::size_t CRunHistory::RecordBytes(int count) {
    return CRunRecord::StateBytes(count) + kRecordOverhead;
}

std::size_t CRunHistory::RosterBytes(int count) {
    const std::size_t bodies = count > 0 ? static_cast<std::size_t>(count) : 0;
    // The list's own id index holds about one int per body.
    return sizeof(CBodyList) + bodies * (sizeof(CCelestialBody) + sizeof(int)) + kRecordOverhead;
}
