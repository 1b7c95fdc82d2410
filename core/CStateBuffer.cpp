#include "core/CStateBuffer.h"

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
    std::unique_lock lock(m_lock);
    // The count is the truth; a wake-up only means it is worth looking again.
    m_space.wait(lock, [this] { return m_aborted || m_count < kCapacity; });
    if (m_aborted) {
        return nullptr;
    }
    // Not pending, so the consumer leaves it alone until CommitPut.
    return &m_slots[m_writeIndex];
}

CBodyList* CStateBuffer::TryBeginPut() {
    std::lock_guard guard(m_lock);
    if (m_aborted || m_count >= kCapacity) {
        return nullptr;
    }
    return &m_slots[m_writeIndex];
}

int CStateBuffer::CommitPut() {
    {
        std::lock_guard guard(m_lock);
        if (m_aborted) {
            return -1;
        }
        m_writeIndex = (m_writeIndex + 1) % kCapacity;
        ++m_count;
    }
    m_data.notify_one();
    return 0;
}

int CStateBuffer::Get(CBodyList& out) {
    {
        std::unique_lock lock(m_lock);
        m_data.wait(lock, [this] { return m_aborted || m_count > 0; });
        if (m_aborted) {
            return -1;
        }
        // The consumer takes the slot's bodies and leaves its old storage for a later Put to reuse,
        // so the lock is held for a swap rather than a copy.
        out.Swap(m_slots[m_readIndex]);
        m_readIndex = (m_readIndex + 1) % kCapacity;
        --m_count;
    }
    m_space.notify_one();
    return 0;
}

void CStateBuffer::Reset() {
    {
        std::lock_guard guard(m_lock);
        // The slots keep their bodies (and their storage); they are simply no longer reachable.
        m_count = 0;
        m_writeIndex = 0;
        m_readIndex = 0;
    }
    m_space.notify_all();
}

int CStateBuffer::GetCount() const {
    std::lock_guard guard(m_lock);
    return m_count;
}

void CStateBuffer::Abort() {
    {
        std::lock_guard guard(m_lock);
        m_aborted = true;
    }
    m_space.notify_all();
    m_data.notify_all();
}

void CStateBuffer::ClearAbort() {
    std::lock_guard guard(m_lock);
    m_aborted = false;
}

bool CStateBuffer::IsAborted() const {
    std::lock_guard guard(m_lock);
    return m_aborted;
}
