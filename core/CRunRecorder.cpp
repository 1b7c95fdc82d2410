#include "core/CRunRecorder.h"

#include "core/CBodyList.h"
#include "core/CMemoryLimit.h"
#include "core/CMessageSink.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>

namespace {

constexpr const char* kMemoryLimitMessage = "Grabación detenida: se alcanzó el límite de memoria.";

} // namespace

CRunRecorder::CRunRecorder() : m_budget(DefaultBudget("/proc/self/cgroup", "/sys/fs/cgroup")) {}

int CRunRecorder::SetRecording(int on) {
    std::lock_guard guard(m_lock);
    // A step in progress keeps its record out of what this call leaves: the history as it
    // stands (off) or an empty one (on).
    ++m_epoch;
    if (on == 1) {
        m_history.DeleteAll();
    }
    m_recording.store(on != 0 ? 1 : 0);
    return 0;
}

int CRunRecorder::GetRecording() const {
    return m_recording.load();
}

void CRunRecorder::Clear() {
    std::lock_guard guard(m_lock);
    m_history.DeleteAll();
}

int CRunRecorder::GetHistoryCount() const {
    return m_history.GetCount();
}

CRunHistory::Record CRunRecorder::GetHistoryState(int index) const {
    return m_history.GetRecord(index);
}

int CRunRecorder::GetHistoryBody(int index, int id, CCelestialBody& out) const {
    const CRunHistory::Record record = m_history.GetRecord(index);
    if (!record) {
        return -1;
    }
    return record->GetById(id, out);
}

void CRunRecorder::SetMemoryBudget(std::size_t bytes) {
    m_budget.store(bytes);
}

std::size_t CRunRecorder::GetMemoryBudget() const {
    return m_budget.load();
}

// A quarter of the memory the process may have: a recording long enough for any graph, and far
// enough from the limit that the rest of the program keeps room to work.
std::size_t CRunRecorder::DefaultBudget(const std::string& selfCgroup, const std::string& cgroupRoot) {
    const std::uint64_t usable = CMemoryLimit::Smaller(CMemoryLimit::PhysicalMemory(),
                                                       CMemoryLimit::ReadCgroupLimit(selfCgroup, cgroupRoot));
    if (usable == 0) {
        return std::size_t{1} << 30;
    }
    return static_cast<std::size_t>(
        std::min<std::uint64_t>(usable / 4, std::numeric_limits<std::size_t>::max()));
}

CRunRecorder::Ticket CRunRecorder::BeginStep() const {
    // Without the lock: a ticket read while SetRecording runs belongs to the recording before or
    // after it, and Append checks it against the recording again under the lock.
    return Ticket{m_epoch.load(), m_recording.load() != 0};
}

CRunRecorder::States CRunRecorder::Allocate(CRunRecord::Roster& roster,
                                            const std::vector<CCelestialBody>& bodies, int count) {
    bool stopped = false;
    States states;
    try {
        if (!roster) {
            auto made = std::make_shared<CBodyList>();
            made->Reserve(count);
            // A roster short of one body would give every later body's states the wrong name:
            // memory that refuses a body ends the recording as a full budget does.
            for (int i = 0; i < count && !stopped; ++i) {
                stopped = made->Insert(bodies[i]) != 0;
            }
            if (!stopped) {
                roster = std::move(made);
            }
        }
        if (!stopped) {
            const std::size_t needed = m_history.BytesToAppend(roster, count);
            const std::size_t held = m_history.GetMemoryBytes();
            const std::size_t budget = m_budget.load();
            // Nothing is allocated for a record the budget has no room for.
            if (held <= budget && needed <= budget - held) {
                states = CutStates(count);
            } else {
                stopped = true;
            }
        }
    } catch (const std::bad_alloc&) {
        stopped = true;
    }
    if (stopped) {
        StopForMemory();
    }
    return states;
}

CRunRecorder::States CRunRecorder::CutStates(int count) {
    const std::size_t values = static_cast<std::size_t>(count) * CRunRecord::kValuesPerBody;
    // Whole cache lines: the record being written never shares one with a record being read.
    const std::size_t taken = (values + 7) / 8 * 8;
    if (taken > kBlockValues / 4) {
        return std::make_shared_for_overwrite<double[]>(values); // a large scene's record is its own block
    }
    if (!m_block || m_blockUsed + taken > kBlockValues) {
        // A line's worth more, so that the first record can start on a cache line: the
        // allocation itself is aligned to 16 bytes only.
        constexpr std::size_t kLineValues = 64 / sizeof(double);
        m_block = std::make_shared_for_overwrite<double[]>(kBlockValues + kLineValues);
        const auto address = reinterpret_cast<std::uintptr_t>(m_block.get());
        m_blockUsed = (64 - address % 64) % 64 / sizeof(double);
    }
    // A share of the block: it lives as long as the last record cut from it.
    States states(m_block, m_block.get() + m_blockUsed);
    m_blockUsed += taken;
    return states;
}

void CRunRecorder::Append(const CRunRecord::Roster& roster, States states, double time,
                          const Ticket& ticket) {
    CRunHistory::Record record;
    try {
        // The record and its shared handle in one allocation.
        record = std::make_shared<CRunRecord>(roster, std::move(states), time);
    } catch (const std::bad_alloc&) {
        StopForMemory();
        return;
    }
    bool refused = false;
    {
        std::lock_guard guard(m_lock);
        // Recording switched off, or on again (which cleared the history), during the step:
        // the record belongs to a recording that is over.
        if (m_recording.load() == 0 || ticket.epoch != m_epoch) {
            return;
        }
        refused = m_history.Append(std::move(record)) != 0;
    }
    if (refused) {
        StopForMemory();
    }
}

void CRunRecorder::StopForMemory() {
    bool announce = false;
    {
        std::lock_guard guard(m_lock);
        // The records made so far stay for the graphs; the run itself goes on.
        int on = 1;
        announce = m_recording.compare_exchange_strong(on, 0);
    }
    if (announce) {
        CMessageSink::ShowMessage(kMemoryLimitMessage);
    }
}
