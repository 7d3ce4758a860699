/*
 * Fires on the free space of the volume that holds a configured path, compared with a reference
 * byte count by the chosen operator. FreeBytes reads the volume, and CheckTrigger compares the
 * result and passes it with m_nLastState to sched::ApplyEdgeRule.
 */
#include "scheduler/triggers/disk_space_trigger.h"

#include <sys/statvfs.h>

#include "common/drive_map.h"
#include "scheduler/triggers/edge_state.h"

VESK_IMPLEMENT_SERIAL(CDiskSpaceTrigger, CBaseTimedTrigger, 1);

// Gives no value when the path has no native form or statvfs fails. f_bavail counts the blocks
// free to unprivileged users and f_frsize gives their size.
std::optional<std::uint64_t> CDiskSpaceTrigger::FreeBytes(const std::string& path) {
    const std::optional<std::string> native = NativePath(path);
    if (!native || native->empty()) return std::nullopt;
    struct statvfs volume {};
    if (statvfs(native->c_str(), &volume) != 0) return std::nullopt;
    // 64-bit product: volumes far past 4 GB must not wrap.
    return static_cast<std::uint64_t>(volume.f_bavail) *
           static_cast<std::uint64_t>(volume.f_frsize);
}

bool CDiskSpaceTrigger::CheckTrigger() {
    const std::string root = TranslateString(m_strRootPathName, false);
    const std::optional<std::uint64_t> free = FreeBytes(root);
    bool holds = false;
    // A volume that cannot be read is logged and counts as not holding.
    if (!free) {
        LogError("Error during disk space trigger check for " + root);
    } else {
        const double bytes = static_cast<double>(*free);
        switch (m_nOperator) {
            case opMoreThan:
                holds = bytes > m_dRefBytes;
                break;
            case opEqual:
                holds = bytes == m_dRefBytes;
                break;
            // Any other operator value compares as less than.
            default:
                holds = bytes < m_dRefBytes;
                break;
        }
    }
    return sched::ApplyEdgeRule(holds, m_nLastState);
}

void CDiskSpaceTrigger::Serialize(CArchive& ar) {
    ar.SerializeClass(CBaseTimedTrigger::classCBaseTimedTrigger);
    CBaseTimedTrigger::Serialize(ar);
    ar.Version(1);
    ar.String(m_strRootPathName);
    ar.Int(m_nOperator);
    ar.Double(m_dRefBytes);
    // m_nLastState is not stored, so loading resets it.
    if (ar.IsLoading()) m_nLastState = -1;
}
