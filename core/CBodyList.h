#pragma once

#include "core/CCelestialBody.h"

#include <cstdint>
#include <mutex>
#include <vector>

// An ordered list of bodies (insertion order) with the simulated time it represents.
// Owns copies of what is inserted. Every operation takes the list's own re-entrant lock, so a
// list may be used from several threads at once. Pointers from GetPtrAt and FindById stay
// valid only until the list next changes: other threads read bodies as copies (GetAt, GetById).
class CBodyList {
public:
    CBodyList();
    virtual ~CBodyList() = default;
    CBodyList(const CBodyList&) = delete;
    CBodyList& operator=(const CBodyList&) = delete;

    // Appends a copy (id included). 0, or -1 when it could not be stored (the list is unchanged).
    [[nodiscard]] int Insert(const CCelestialBody& body);
    // Puts a copy at index (clamped to the list), the bodies from there on moving back one place:
    // a removed body put back where it was. 0, or -1 when it could not be stored.
    [[nodiscard]] int InsertAt(int index, const CCelestialBody& body);
    int GetCount() const;
    // Copies body index into out: 0, or -1 (out unchanged) when index is outside the list.
    int GetAt(int index, CCelestialBody& out) const;
    // Copies the first body with this id into out: 0, or -1 (out unchanged) when none has it.
    [[nodiscard]] int GetById(int id, CCelestialBody& out) const;
    // Index of the first body with this id, or -1.
    int IndexOfId(int id) const;
    CCelestialBody* GetPtrAt(int index);
    const CCelestialBody* GetPtrAt(int index) const;
    int ContainsId(int id) const;
    // The first body from the head with this id, or nullptr. Constant time for ids in use.
    CCelestialBody* FindById(int id);
    const CCelestialBody* FindById(int id) const;
    // Overwrites the body with the same id, keeping its index; nothing changes when none has it.
    int Update(const CCelestialBody& body);
    // 0 when a body was removed, -1 when none had the id.
    [[nodiscard]] int RemoveById(int id);
    void RemoveAll();
    // Replaces the contents (bodies and time) with a copy of source's, reusing storage.
    void CopyFrom(const CBodyList& source);
    // Exchanges the contents (bodies and time) of the two lists, without copying a body.
    void Swap(CBodyList& other);
    // Makes this list as long as source, with source's ids at the same places and its time, and
    // returns the first body (null when empty) for the caller to overwrite, every one of them,
    // possibly from several threads, before the list is used again: a state filled in parallel.
    CCelestialBody* ShapeLike(const CBodyList& source);
    // Exchanges the bodies with these, which hold the same ids in the same order (so the id
    // index stays as it is): a state computed elsewhere taken over without a copy.
    void ExchangeBodies(std::vector<CCelestialBody>& bodies);
    // Copies every body into out, in list order, under one lock.
    void CopyBodiesTo(std::vector<CCelestialBody>& out) const;
    void Reserve(int count);

    // Raised by every change made through the list's operations (not by SetTime, nor by writes
    // through pointers), so a holder can tell whether the bodies changed since it last looked.
    std::uint64_t GetVersion() const;

    // Simulated time in seconds; -1.0 marks the end of a run in the hand-off.
    void SetTime(double seconds);
    double GetTime() const;

    // For callers that read several bodies as one consistent state.
    std::unique_lock<std::recursive_mutex> Lock() const { return std::unique_lock(m_lock); }

private:
    // Ids below this bound are found through a dense index; others by a linear search.
    static constexpr int kDenseIdLimit = 1 << 16;

    int FindIndex(int id) const; // the caller holds the lock
    void RebuildIndex();

    std::vector<CCelestialBody> m_bodies;
    std::vector<int> m_indexOfId; // id -> index of its first body, -1 when absent
    double m_time = 0.0;
    std::uint64_t m_version = 0;
    mutable std::recursive_mutex m_lock;
};
