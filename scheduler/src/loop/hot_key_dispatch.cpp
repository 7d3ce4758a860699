/*
 * Keeps the display's hot key grabs matching the keys the schedule wants, and maps presses back to
 * the owning task or schedule. m_keys holds every owner's current key, held or refused, and
 * m_grabOwners maps each held grab id to its owner; Drop and Sync update both together.
 * TakePresses reports nothing until a Sync has opened the display.
 */
#include "loop/hot_key_dispatch.h"

#include "scheduler/tasks/task.h"

namespace sched {

// Only the four listed bits carry over: Shift plus Alt becomes kHotKeyShift | kHotKeyAlt, and any
// other task bit is dropped.
std::uint16_t PlatformModifiers(std::uint16_t taskModifiers) {
    struct Bit {
        std::uint16_t task;
        std::uint16_t platform;
    };
    constexpr Bit kBits[] = {{CTask::kModShift, platform::kHotKeyShift},
                             {CTask::kModControl, platform::kHotKeyControl},
                             {CTask::kModAlt, platform::kHotKeyAlt},
                             {CTask::kModExtended, platform::kHotKeySuper}};
    std::uint16_t modifiers = 0;
    for (const Bit& bit : kBits)
        if (taskModifiers & bit.task)
            modifiers = static_cast<std::uint16_t>(modifiers | bit.platform);
    return modifiers;
}

// A refused key was never registered, so only a held one is released and its grab id freed.
void HotKeyDispatch::Drop(std::map<HotKeyOwner, Key>::iterator entry) {
    if (entry->second.held) {
        m_display->Unregister(entry->second.grabId);
        m_grabOwners.erase(entry->second.grabId);
    }
    m_keys.erase(entry);
}

int HotKeyDispatch::FreeGrabId() {
    do {
        // Ids wrap from the int maximum back to 1, so 0 is never handed out, and ids still held
        // are skipped.
        m_nLastGrabId = m_nLastGrabId == std::numeric_limits<int>::max() ? 1 : m_nLastGrabId + 1;
    } while (m_grabOwners.count(m_nLastGrabId) != 0);
    return m_nLastGrabId;
}

std::vector<HotKeyRefusal> HotKeyDispatch::Sync(const std::vector<HotKeyWish>& wishes) {
    // The keys of owners without a wish now go first, so that a key moved
    // from one task to another is free when the other takes it.
    std::map<HotKeyOwner, const HotKeyWish*> wanted;
    for (const HotKeyWish& wish : wishes)
        if (wish.virtualKey != 0) wanted[wish.owner] = &wish;
    for (auto entry = m_keys.begin(); entry != m_keys.end();) {
        const auto wish = wanted.find(entry->first);
        const bool same = wish != wanted.end() &&
                          wish->second->virtualKey == entry->second.virtualKey &&
                          wish->second->modifiers == entry->second.modifiers;
        // Taken before Drop, whose erase invalidates entry.
        auto next = std::next(entry);
        if (!same) Drop(entry);
        entry = next;
    }
    std::vector<HotKeyRefusal> refusals;
    for (const auto& [owner, wish] : wanted) {
        if (m_keys.count(owner) != 0) continue;
        if (!m_display) m_display = std::make_unique<platform::HotKeys>();
        Key key{wish->virtualKey, wish->modifiers, FreeGrabId(), false};
        std::string reason;
        key.held = m_display->Register(key.grabId, wish->virtualKey,
                                       PlatformModifiers(wish->modifiers), reason);
        if (key.held)
            m_grabOwners[key.grabId] = owner;
        else
            refusals.push_back({owner, reason});
        // Refused keys are stored too, unheld, so after each Sync m_keys has exactly the owners in
        // wanted.
        m_keys[owner] = key;
    }
    return refusals;
}

std::vector<HotKeyOwner> HotKeyDispatch::TakePresses() {
    if (!m_display) return {};
    std::vector<HotKeyOwner> owners;
    for (int grabId : m_display->TakePresses()) {
        const auto found = m_grabOwners.find(grabId);
        // A press under an id whose key has since been dropped has no owner and is ignored.
        if (found != m_grabOwners.end()) owners.push_back(found->second);
    }
    return owners;
}

}  // namespace sched
