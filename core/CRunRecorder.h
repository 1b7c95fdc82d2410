#pragma once

#include "core/CCelestialBody.h"
#include "core/CRunHistory.h"
#include "core/CRunRecord.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The recording of a run: the switch, the history of step records and the memory budget that
// switches recording off before the records outgrow it. Any thread; the compute thread makes the
// records.
class CRunRecorder {
public:
    // What a step read of the recording when it started: whether to record, and which recording
    // its record belongs to.
    struct Ticket {
        unsigned epoch = 0;
        bool on = false;
    };

    CRunRecorder();

    // On deletes the records first; off keeps them. Always 0.
    int SetRecording(int on);
    int GetRecording() const;
    // Empties the history; recording stays as it is.
    void Clear();
    int GetHistoryCount() const;
    CRunHistory::Record GetHistoryState(int index) const;
    // Copies the body with this id from record index: 0, or -1 when there is none.
    [[nodiscard]] int GetHistoryBody(int index, int id, CCelestialBody& out) const;
    void SetMemoryBudget(std::size_t bytes);
    std::size_t GetMemoryBudget() const;
    // A quarter of the smaller of the machine's memory and the memory limit of the process's
    // control groups, as selfCgroup (the form of /proc/self/cgroup) and the hierarchies under
    // cgroupRoot (/sys/fs/cgroup) give it.
    static std::size_t DefaultBudget(const std::string& selfCgroup, const std::string& cgroupRoot);

    // ---- The stepping thread.
    // A record's states as they are written: a piece of a block that the records cut from it share.
    using States = std::shared_ptr<double[]>;
    // Values a block holds (64 KiB): the records of a scene of up to a few hundred bodies take
    // their states from blocks allocated ahead, rather than making an allocation at every step.
    static constexpr std::size_t kBlockValues = std::size_t{1} << 13;

    // Read once, at the start of a step, with the recording it belongs to.
    Ticket BeginStep() const;
    // Storage for the states of a record of the first count of bodies; roster, when empty, is
    // made of them first. None when the budget has no room for it, in which case recording is
    // switched off.
    States Allocate(CRunRecord::Roster& roster, const std::vector<CCelestialBody>& bodies, int count);
    // Appends the step's record, unless recording was switched off or on again since the step's
    // ticket was taken.
    void Append(const CRunRecord::Roster& roster, States states, double time, const Ticket& ticket);

private:
    // Switches recording off (the records are kept) and says why, once.
    void StopForMemory();
    // The next count bodies' worth of values: from the block under way, or from a new one.
    States CutStates(int count);

    CRunHistory m_history;
    // Held across SetRecording's changes and a step's appending, so a record of an earlier
    // recording never lands in a history that was just cleared.
    mutable std::mutex m_lock;
    std::atomic<int> m_recording{0};
    std::atomic<unsigned> m_epoch{0}; // raised by every SetRecording, under the lock
    std::atomic<std::size_t> m_budget{0};
    // The stepping thread's: the block records are cut from, and the values of it already cut.
    std::shared_ptr<double[]> m_block;
    std::size_t m_blockUsed = 0;
};
