#include "core/CStateBuffer.h"

#include "core/CSpinWait.h"

#include <chrono>

namespace {

// How long a consumer that finds the ring empty keeps looking before it sleeps: longer than a
// small run's step, so such a run's producer hardly ever has to wake it (a wake-up costs more than
// the step), and short enough to cost nothing worth saying while the producer is slow.
constexpr auto kSpinTime = std::chrono::microseconds(50);

} // namespace

CStateBuffer::CStateBuffer() = default;

CStateBuffer::~CStateBuffer() = default;

int CStateBuffer::Put(const CBodyList& state) {
    CBodyList* slot = BeginPut();
    if (slot == nullptr) {
        return -1;
    }
    // The slot keeps its storage from earlier laps, so a warmed-up ring copies without allocating.
    slot->CopyFrom(state);
    return CommitPut();
}

CBodyList* CStateBuffer::BeginPut() {
    if (CBodyList* slot = TryBeginPut()) {
        return slot;
    }
    std::unique_lock lock(m_lock);
    // The count is the truth; a wake-up only means it is worth looking again.
    m_producerAsleep = true;
    m_space.wait(lock, [this] { return m_aborted.load() || m_count.load() < kCapacity; });
    m_producerAsleep = false;
    if (m_aborted.load()) {
        return nullptr;
    }
    // Not pending, so the consumer leaves it alone until CommitPut.
    return &m_slots[m_writeIndex];
}

CBodyList* CStateBuffer::TryBeginPut() {
    if (m_aborted.load() || m_count.load() >= kCapacity) {
        return nullptr;
    }
    return &m_slots[m_writeIndex];
}

int CStateBuffer::CommitPut() {
    if (m_aborted.load()) {
        return -1;
    }
    m_writeIndex = (m_writeIndex + 1) % kCapacity;
    // Both sequentially consistent, against the consumer's flag and then count: either it sees
    // this state before it sleeps, or this sees it asleep and wakes it.
    m_count.fetch_add(1);
    if (m_consumerAsleep.load()) {
        std::lock_guard guard(m_lock); // it is then inside its wait, or has not yet looked
        m_data.notify_one();
    }
    return 0;
}

void CStateBuffer::SpinForState() const {
    const auto until = std::chrono::steady_clock::now() + kSpinTime;
    for (unsigned looks = 1;; ++looks) {
        if (m_count.load() > 0 || m_aborted.load()) {
            return;
        }
        if (looks % 64 == 0 && std::chrono::steady_clock::now() >= until) {
            return;
        }
        CSpinWait::Pause();
    }
}

int CStateBuffer::Get(CBodyList& out) {
    SpinForState();
    std::unique_lock lock(m_lock);
    if (!m_aborted.load() && m_count.load() == 0) {
        m_consumerAsleep.store(true);
        m_data.wait(lock, [this] { return m_aborted.load() || m_count.load() > 0; });
        m_consumerAsleep.store(false);
    }
    if (m_aborted.load()) {
        return -1;
    }
    // The consumer takes the slot's bodies and leaves its old storage for a later Put to reuse,
    // so the lock is held for a swap rather than a copy.
    out.Swap(m_slots[m_readIndex]);
    m_readIndex = (m_readIndex + 1) % kCapacity;
    m_count.fetch_sub(1);
    if (m_producerAsleep) {
        m_space.notify_one();
    }
    return 0;
}

void CStateBuffer::Reset() {
    std::lock_guard guard(m_lock);
    // The slots keep their bodies (and their storage); they are simply no longer reachable.
    m_count.store(0);
    m_writeIndex = 0;
    m_readIndex = 0;
    m_space.notify_all();
}

int CStateBuffer::GetCount() const {
    return m_count.load();
}

void CStateBuffer::Abort() {
    m_aborted.store(true);
    // Under the lock: a side between its test and its sleep cannot miss the abort.
    std::lock_guard guard(m_lock);
    m_space.notify_all();
    m_data.notify_all();
}

void CStateBuffer::ClearAbort() {
    m_aborted.store(false);
}

bool CStateBuffer::IsAborted() const {
    return m_aborted.load();
}

void CStateBuffer::SetTimesOnly(bool on) {
    m_timesOnly.store(on);
}

bool CStateBuffer::IsTimesOnly() const {
    return m_timesOnly.load();
}
