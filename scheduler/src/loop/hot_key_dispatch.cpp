#include "loop/hot_key_dispatch.h"

#include "scheduler/tasks/task.h"

namespace sched {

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

void HotKeyDispatch::Drop(std::map<int, Key>::iterator entry) {
    if (entry->second.held) m_display->Unregister(entry->first);
    m_keys.erase(entry);
}

std::vector<HotKeyRefusal> HotKeyDispatch::Sync(const std::vector<HotKeyWish>& wishes) {
    // The keys of tasks without a wish now go first, so that a key moved
    // from one task to another is free when the other takes it.
    std::map<int, const HotKeyWish*> wanted;
    for (const HotKeyWish& wish : wishes)
        if (wish.virtualKey != 0) wanted[wish.id] = &wish;
    for (auto entry = m_keys.begin(); entry != m_keys.end();) {
        const auto wish = wanted.find(entry->first);
        const bool same = wish != wanted.end() &&
                          wish->second->virtualKey == entry->second.virtualKey &&
                          wish->second->modifiers == entry->second.modifiers;
        auto next = std::next(entry);
        if (!same) Drop(entry);
        entry = next;
    }
    std::vector<HotKeyRefusal> refusals;
    for (const auto& [id, wish] : wanted) {
        if (m_keys.count(id) != 0) continue;
        if (!m_display) m_display = std::make_unique<platform::HotKeys>();
        Key key{wish->virtualKey, wish->modifiers, false};
        std::string reason;
        key.held =
            m_display->Register(id, wish->virtualKey, PlatformModifiers(wish->modifiers), reason);
        if (!key.held) refusals.push_back({id, reason});
        m_keys[id] = key;
    }
    return refusals;
}

std::vector<int> HotKeyDispatch::TakePresses() {
    if (!m_display) return {};
    return m_display->TakePresses();
}

}  // namespace sched
