/*
 * Keeps bodies in a vector beside a table that maps small ids to positions, so the two must change
 * together under the list's lock. Id lookups go through FindIndex, which answers from the table
 * for ids 0 to 65535 and scans the vector for others. Appending adds at most one table entry,
 * while inserting or removing shifts positions and so rebuilds the table. The lock is recursive,
 * so a thread holding Lock() can still call these methods.
 */
#include "core/CBodyList.h"

#include "core/CMessageSink.h"

#include <new>
#include <utility>

CBodyList::CBodyList() = default;

int CBodyList::Insert(const CCelestialBody& body) {
    std::lock_guard guard(m_lock);
    const int id = body.GetId();
    try {
        // The table grows before the body is stored, so a failed allocation here leaves the bodies
        // untouched; the extra -1 entries just read as absent. Id 5 on an empty table makes six
        // entries, 0 to 5.
        if (id >= 0 && id < kDenseIdLimit && id >= static_cast<int>(m_indexOfId.size())) {
            m_indexOfId.resize(static_cast<std::size_t>(id) + 1, -1);
        }
        m_bodies.push_back(body);
    } catch (const std::bad_alloc&) {
        CMessageSink::ShowMessage("Error en insertar objeto en lista");
        return -1;
    }
    // A duplicate id keeps its existing entry, since the new body is last and lookups must find
    // the first holder.
    if (id >= 0 && id < kDenseIdLimit && m_indexOfId[id] < 0) {
        m_indexOfId[id] = static_cast<int>(m_bodies.size()) - 1;
    }
    ++m_version;
    return 0;
}

int CBodyList::InsertAt(int index, const CCelestialBody& body) {
    std::lock_guard guard(m_lock);
    const int count = static_cast<int>(m_bodies.size());
    // With three bodies, both -1 and 7 become 3, which appends.
    index = index < 0 || index > count ? count : index;
    try {
        m_bodies.insert(m_bodies.begin() + index, body);
    } catch (const std::bad_alloc&) {
        CMessageSink::ShowMessage("Error en insertar objeto en lista");
        return -1;
    }
    // Bodies from index on have moved and the new one may now be the first holder of its id, so
    // single entries cannot be patched.
    RebuildIndex();
    ++m_version;
    return 0;
}

int CBodyList::GetCount() const {
    std::lock_guard guard(m_lock);
    return static_cast<int>(m_bodies.size());
}

int CBodyList::GetAt(int index, CCelestialBody& out) const {
    std::lock_guard guard(m_lock);
    if (index < 0 || index >= static_cast<int>(m_bodies.size())) {
        return -1;
    }
    out = m_bodies[index];
    return 0;
}

int CBodyList::GetById(int id, CCelestialBody& out) const {
    std::lock_guard guard(m_lock);
    const int index = FindIndex(id);
    if (index < 0) {
        return -1;
    }
    out = m_bodies[index];
    return 0;
}

CCelestialBody* CBodyList::GetPtrAt(int index) {
    std::lock_guard guard(m_lock);
    if (index < 0 || index >= static_cast<int>(m_bodies.size())) {
        return nullptr;
    }
    return &m_bodies[index];
}

const CCelestialBody* CBodyList::GetPtrAt(int index) const {
    return const_cast<CBodyList*>(this)->GetPtrAt(index);
}

int CBodyList::ContainsId(int id) const {
    std::lock_guard guard(m_lock);
    return FindIndex(id) >= 0 ? 1 : 0;
}

CCelestialBody* CBodyList::FindById(int id) {
    std::lock_guard guard(m_lock);
    const int index = FindIndex(id);
    return index < 0 ? nullptr : &m_bodies[index];
}

const CCelestialBody* CBodyList::FindById(int id) const {
    return const_cast<CBodyList*>(this)->FindById(id);
}

// Returns 0 even when no body has the id; the version then stays as it was. The table needs no
// update because neither id nor position changes.
int CBodyList::Update(const CCelestialBody& body) {
    std::lock_guard guard(m_lock);
    const int index = FindIndex(body.GetId());
    if (index >= 0) {
        m_bodies[index] = body;
        ++m_version;
    }
    return 0;
}

int CBodyList::RemoveById(int id) {
    std::lock_guard guard(m_lock);
    const int index = FindIndex(id);
    if (index < 0) {
        return -1;
    }
    m_bodies.erase(m_bodies.begin() + index);
    RebuildIndex();
    ++m_version;
    return 0;
}

void CBodyList::RemoveAll() {
    std::lock_guard guard(m_lock);
    m_bodies.clear();
    m_indexOfId.clear();
    ++m_version;
}

void CBodyList::CopyFrom(const CBodyList& source) {
    // Copying a list onto itself changes nothing, so the version is not raised.
    if (&source == this) {
        return;
    }
    // Both locks at once: std::scoped_lock orders them, so two opposite copies cannot deadlock.
    std::scoped_lock guard(m_lock, source.m_lock);
    m_bodies = source.m_bodies;
    m_indexOfId = source.m_indexOfId;
    m_time = source.m_time;
    ++m_version;
}

void CBodyList::Swap(CBodyList& other) {
    if (&other == this) {
        return;
    }
    std::scoped_lock guard(m_lock, other.m_lock);
    m_bodies.swap(other.m_bodies);
    m_indexOfId.swap(other.m_indexOfId);
    std::swap(m_time, other.m_time);
    // The counters are raised, not exchanged, so holders watching either list see a change.
    ++m_version;
    ++other.m_version;
}

CCelestialBody* CBodyList::ShapeLike(const CBodyList& source) {
    // When source is this list the same mutex is taken twice, which a recursive mutex allows.
    std::scoped_lock guard(m_lock, source.m_lock);
    if (&source == this) {
        return m_bodies.empty() ? nullptr : m_bodies.data();
    }
    // Elements that survive the resize still hold their old bodies, while the table already
    // describes source's ids; the two agree only once the caller has overwritten them.
    m_bodies.resize(source.m_bodies.size());
    m_indexOfId = source.m_indexOfId;
    m_time = source.m_time;
    ++m_version;
    return m_bodies.empty() ? nullptr : m_bodies.data();
}

void CBodyList::ExchangeBodies(std::vector<CCelestialBody>& bodies) {
    std::lock_guard guard(m_lock);
    m_bodies.swap(bodies);
    // The table and the time are left alone; only the bodies change hands, and the caller receives
    // the previous ones.
    ++m_version;
}

std::uint64_t CBodyList::GetVersion() const {
    std::lock_guard guard(m_lock);
    return m_version;
}

void CBodyList::CopyBodiesTo(std::vector<CCelestialBody>& out) const {
    std::lock_guard guard(m_lock);
    out.assign(m_bodies.begin(), m_bodies.end());
}

void CBodyList::Reserve(int count) {
    std::lock_guard guard(m_lock);
    if (count > 0) {
        m_bodies.reserve(static_cast<std::size_t>(count));
    }
}

void CBodyList::SetTime(double seconds) {
    std::lock_guard guard(m_lock);
    m_time = seconds;
}

double CBodyList::GetTime() const {
    std::lock_guard guard(m_lock);
    return m_time;
}

int CBodyList::IndexOfId(int id) const {
    std::lock_guard guard(m_lock);
    return FindIndex(id);
}

int CBodyList::FindIndex(int id) const {
    if (id >= 0 && id < kDenseIdLimit) {
        // For these ids the table's answer is final: -1 means absent, with no scan to fall back
        // on.
        return id < static_cast<int>(m_indexOfId.size()) ? m_indexOfId[id] : -1;
    }
    for (std::size_t i = 0; i < m_bodies.size(); ++i) {
        if (m_bodies[i].GetId() == id) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void CBodyList::RebuildIndex() {
    // The size is kept, so only stale positions are wiped, including those of ids no longer in the
    // list.
    m_indexOfId.assign(m_indexOfId.size(), -1);
    for (std::size_t i = 0; i < m_bodies.size(); ++i) {
        const int id = m_bodies[i].GetId();
        if (id >= 0 && id < kDenseIdLimit) {
            if (id >= static_cast<int>(m_indexOfId.size())) {
                m_indexOfId.resize(static_cast<std::size_t>(id) + 1, -1);
            }
            // Walking from the head lets the first holder win. With ids 7, 3, 7, removing id 7
            // erases position 0, and the rebuilt entry for 7 becomes 1.
            if (m_indexOfId[id] < 0) {
                m_indexOfId[id] = static_cast<int>(i);
            }
        }
    }
}
