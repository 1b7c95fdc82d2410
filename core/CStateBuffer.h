#pragma once

#include "core/CBodyList.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <mutex>

// Hands states (whole body lists) from the compute thread to the display thread through a
// ring of ten. One producer and one consumer. Abort wakes both sides and makes Put and Get
// fail until ClearAbort, so a stop can always end both threads without killing them.
// The producer's side takes no lock while the consumer is awake: the count of pending states is
// an atomic, and the consumer, before it sleeps, says so with a flag that the producer reads
// after every state. A consumer that finds nothing looks again for a few tens of microseconds
// before it sleeps, so a producer of small, quick states need not wake it at every one.
class CStateBuffer {
public:
    static constexpr int kCapacity = 10;

    CStateBuffer();
    virtual ~CStateBuffer();
    CStateBuffer(const CStateBuffer&) = delete;
    CStateBuffer& operator=(const CStateBuffer&) = delete;

    // Producer. Copies state into the ring, waiting while ten are pending. 0, or -1 when aborted.
    int Put(const CBodyList& state);
    // Producer, Put in two halves: BeginPut waits while ten are pending and gives the slot the
    // next state goes into (none when aborted); the producer fills it, without the buffer's lock,
    // and hands it over with CommitPut: 0, or -1 when the buffer was aborted meanwhile.
    CBodyList* BeginPut();
    // As BeginPut, without waiting: none when ten are pending or the buffer is aborted.
    CBodyList* TryBeginPut();
    [[nodiscard]] int CommitPut();
    // Consumer. Moves the oldest state into out, waiting while none is pending. 0, or -1 when aborted.
    int Get(CBodyList& out);
    // Producer, at the end of a run: drops every pending state.
    void Reset();
    int GetCount() const; // any thread

    // Any thread. Wakes and fails every waiting and later Put and Get.
    void Abort();
    // Called by whoever starts a run, before starting its threads.
    void ClearAbort();
    bool IsAborted() const;

    // Called by whoever starts a run, before starting its threads: on when the consumer reads
    // nothing but each state's time (a run that is counted, not drawn). The producer may then
    // leave the bodies out of every state but the end marker.
    void SetTimesOnly(bool on);
    bool IsTimesOnly() const; // any thread

private:
    // Consumer: looks for a pending state (or an abort) for a short while without the lock.
    void SpinForState() const;

    mutable std::mutex m_lock;       // the sleeps, the read index and Reset
    std::condition_variable m_space; // a state was taken
    std::condition_variable m_data;  // a state was added
    std::array<CBodyList, kCapacity> m_slots;
    // Pending states: raised by the producer once a slot is full (release), lowered by the
    // consumer once it has taken one, so each side sees the other's slot contents.
    std::atomic<int> m_count{0};
    int m_writeIndex = 0; // producer only (Reset included)
    int m_readIndex = 0;  // under m_lock
    std::atomic<bool> m_aborted{false};
    std::atomic<bool> m_consumerAsleep{false}; // set under m_lock before the consumer sleeps
    bool m_producerAsleep = false;             // under m_lock
    std::atomic<bool> m_timesOnly{false};
};
