/*
 * Writes an event record to this computer's system log as a scheduled action. Run translates the
 * server, source and text, then refuses a server that is not this computer, an empty source or an
 * unknown severity. It maps the severity to a syslog priority through kPriorities and passes the
 * record to WriteEventRecord. Fail sets kFailure and logs the server, source and reason.
 */
#include "scheduler/actions/nt_event_log.h"

#include <optional>

#include "common/service_state.h"
#include "event_log_writer.h"

VESK_IMPLEMENT_SERIAL(CNTEventLog, CBaseAction, 1);

namespace {

// syslog's priorities for the stored event types.
struct SeverityPriority {
    std::uint16_t severity;
    int priority;
};
// Only these six severity values are accepted; any other value makes Run fail.
constexpr SeverityPriority kPriorities[] = {
    {0, 5},   // success: notice
    {1, 3},   // error
    {2, 4},   // warning
    {4, 6},   // information
    {8, 5},   // audit success: notice
    {16, 4},  // audit failure: warning
};

// Linear search of the table. Example: severity 2 gives 4, while 3 has no entry and gives nullopt.
std::optional<int> PriorityOf(std::uint16_t severity) {
    for (const SeverityPriority& entry : kPriorities)
        if (entry.severity == severity) return entry.priority;
    return std::nullopt;
}

}  // namespace

CNTEventLog::CNTEventLog(const CNTEventLog& other) : CBaseAction(other) {
    CopyFields(other);
}

CNTEventLog& CNTEventLog::operator=(const CNTEventLog& other) {
    if (this != &other) {
        CBaseAction::operator=(other);
        CopyFields(other);
    }
    return *this;
}

void CNTEventLog::CopyFields(const CNTEventLog& other) {
    m_strServer = other.m_strServer;
    m_strSource = other.m_strSource;
    m_wSeverity = other.m_wSeverity;
    m_wCategoryId = other.m_wCategoryId;
    m_strLogString = other.m_strLogString;
    m_dwEventId = other.m_dwEventId;
}

// Reduces the stored result to 0 for success, 1 for failure, and kNotRun when the action never
// ran.
std::uint32_t CNTEventLog::GetLastResult() const {
    if (m_dwResult == kNotRun) return kNotRun;
    return m_dwResult == kSuccess ? 0 : 1;
}

std::string CNTEventLog::GetLastResultAsString() const {
    if (m_dwResult == kNotRun) return "None";
    return m_dwResult == kSuccess ? "Success" : "Error";
}

// The field order is the stored format, and reading and writing both depend on it.
void CNTEventLog::Serialize(CArchive& ar) {
    ar.SerializeClass(CBaseAction::classCBaseAction);
    CBaseAction::Serialize(ar);
    ar.Version(1);
    ar.String(m_strServer);
    ar.String(m_strSource);
    ar.Word(m_wSeverity);
    ar.Word(m_wCategoryId);
    ar.String(m_strLogString);
    ar.UInt(m_dwEventId);
}

void CNTEventLog::Fail(const std::string& server, const std::string& source,
                       const std::string& why) {
    m_dwResult = kFailure;
    LogError("Error during Log to NT event log. Server: " + server + " Source: " + source + " (" +
             why + ")");
}

void CNTEventLog::Run() {
    const std::string server = TranslateString(m_strServer, false);
    const std::string source = TranslateString(m_strSource, false);
    // Checked first, so a remote server fails even when the source and severity are valid.
    if (!IsLocalComputer(server))
        return Fail(server, source,
                    "the event log of another computer cannot be reached from here");
    if (source.empty()) return Fail(server, source, "no source is named");
    const std::optional<int> priority = PriorityOf(m_wSeverity);
    if (!priority)
        return Fail(server, source,
                    "severity " + std::to_string(m_wSeverity) + " is no event type");
    EventRecord record;
    record.source = source;
    record.priority = *priority;
    record.category = m_wCategoryId;
    record.eventId = m_dwEventId;
    // The raw severity travels with the derived priority, so the writer has both.
    record.severity = m_wSeverity;
    record.text = TranslateString(m_strLogString, false);
    std::string problem;
    if (!WriteEventRecord(record, problem)) return Fail(server, source, problem);
    m_dwResult = kSuccess;
}
