#include "core/CContactMerging.h"

#include "core/CBodyList.h"

#include <utility>

void CContactMerging::SetOn(bool on) {
    m_on.store(on);
}

bool CContactMerging::IsOn() const {
    return m_on.load();
}

std::vector<CContactMerging::Event> CContactMerging::Take() {
    std::lock_guard guard(m_lock);
    return std::exchange(m_merges, {});
}

std::uint64_t CContactMerging::GetCount() const {
    return m_count.load();
}

double CContactMerging::GetLastTime() const {
    return m_lastTime.load();
}

std::string CContactMerging::Message(const Event& merge) {
    return std::string("Fusión: ") + merge.survivor.GetNameText() + " absorbe a " +
           merge.absorbed.GetNameText();
}

bool CContactMerging::Merge(CBodyList& working, double time, CBodyList* handOff) {
    auto lock = working.Lock();
    bool merged = false;
    int lowerId = 0;
    int higherId = 0;
    // One pair at a time, lowest ids first: a merged body may touch a third, which then merges
    // with it in the same order on any machine and any thread count.
    while (CContactMerger::FindFirstContact(working, m_scratch, lowerId, higherId) == 0) {
        Event event;
        event.time = time;
        const CCelestialBody& lower = *working.FindById(lowerId);
        const CCelestialBody& higher = *working.FindById(higherId);
        const bool lowerSurvives = CContactMerger::Survives(lower, higher);
        event.survivor = lowerSurvives ? lower : higher;
        event.absorbed = lowerSurvives ? higher : lower;
        const CCelestialBody body = CContactMerger::Merge(lower, higher);
        // Both through the list's operations: its version moves on, so the next step loads the
        // bodies afresh (the integrator's hidden state, the recording's roster) as after a
        // removal during a run.
        working.Update(body);
        static_cast<void>(working.RemoveById(event.absorbed.GetId())); // found just above, under the lock
        {
            std::lock_guard guard(m_lock);
            m_merges.push_back(std::move(event));
        }
        m_lastTime.store(time);
        m_count.fetch_add(1);
        merged = true;
    }
    if (merged && handOff != nullptr) {
        handOff->CopyFrom(working);
    }
    return merged;
}
