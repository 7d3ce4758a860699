/*
 * Implements the DDE conversation type over the ddebus layer. Each DDE object wraps one
 * m_conversation and turns each ddebus outcome into a numeric code and a detail text. Failures
 * found before any bus call go through Refuse, and bus results go through Finish. GetLastError and
 * Describe turn m_error and m_detail into text. Process-wide atomics hold a count of live objects,
 * one timeout used by every call, and a write lock that Poke and Execute obey, and so each
 * ExecuteScript line. DdeSlot hands out a fixed array of conversations that CloseDdeSlots closes.
 */
#include <array>
#include <atomic>
#include <cstdio>
#include <memory>

#include "engine/dde.h"
#include "engine/ov_engine.h"
#include "platform/atomic_file.h"

namespace {

using ddebus::Failure;

// Counts live DDE objects through the constructor and destructor, so the slots that DdeSlot
// creates count too once it has run.
std::atomic<int> g_instances{0};
// One timeout shared by every conversation. Each Open, Peek, Poke and Execute reads it at call
// time, so SetTimeout changes later calls in any conversation.
std::atomic<int> g_timeoutMs{DDE::kDefaultTimeoutMs};
// Writes are refused until a DdeCommand or DdeScript clears the lock.
std::atomic<bool> g_writesLocked{true};

constexpr unsigned kFirstLibraryCode = 0x4000;
constexpr std::size_t kHexText = 16;
constexpr const char* kWritesLocked = "writes are locked until a DdeCommand or DdeScript has run";
constexpr const char* kLibraryTexts[] = {"Advise acknowledge timeout",
                                         "Busy",
                                         "Data acknowledge timeout",
                                         "DLL not initialized",
                                         "DLL usage error",
                                         "Exec acknowledge timeout",
                                         "Invalid init parameter",
                                         "Low memory",
                                         "Memory error",
                                         "Not processed",
                                         "No conversation established",
                                         "Poke acknowledge timeout",
                                         "Post message failed",
                                         "Reentrancy error",
                                         "Server died",
                                         "System error",
                                         "Unadvise ack timeout",
                                         "Unfound queue"};
constexpr unsigned kLibraryCodeCount = sizeof(kLibraryTexts) / sizeof(kLibraryTexts[0]);

// The message after the code.
const char* MessageOf(unsigned code) {
    // Named codes outside the library range. nullptr sends GetLastError on to the kLibraryTexts
    // lookup.
    switch (code) {
        case 0:
            return "DDEML - No Errors";
        case DDE::kLockedOut:
            return "DDE - DDEML Locked out";
        case DDE::kInUse:
            return "DDE - This conversation in use";
        case DDE::kUnadviseItem:
            return "DDE - Error finding hszItem during unadvise";
        default:
            return nullptr;
    }
}

// Finish casts the Transaction to int and uses it as the index, so these four codes must follow
// the order of the enumerators they stand for.
unsigned TimeoutCode(int transaction) {
    static constexpr unsigned kCodes[] = {DDE::kNoConversation, DDE::kDataAckTimeout,
                                          DDE::kPokeAckTimeout, DDE::kExecAckTimeout};
    return kCodes[transaction];
}

}  // namespace

DDE::DDE() {
    ++g_instances;
}

DDE::~DDE() {
    --g_instances;
}

int DDE::GetInstanceCount() {
    return g_instances;
}

int DDE::GetTimeout() {
    return g_timeoutMs;
}

void DDE::SetTimeout(int milliseconds) {
    g_timeoutMs = milliseconds;
}

void DDE::EnableWrites() {
    g_writesLocked = false;
}

void DDE::DisableWrites() {
    g_writesLocked = true;
}

bool DDE::GetWriteStatus() {
    return g_writesLocked;
}

// Stores the code and detail and returns false, so callers can return it directly. m_data is left
// as it was.
bool DDE::Refuse(unsigned code, const std::string& detail) {
    m_error = code;
    m_detail = detail;
    return false;
}

// The bus detail is kept even on success, so Describe shows it until the next call. The same
// failure maps to kNoConversation while connecting and to a later-stage code otherwise: a vanished
// peer is no conversation at Open but server died afterwards.
bool DDE::Finish(const ddebus::Outcome& outcome, Transaction transaction) {
    m_detail = outcome.detail;
    const bool connecting = transaction == Transaction::kConnect;
    switch (outcome.failure) {
        case Failure::kNone:
            m_error = 0;
            return true;
        case Failure::kBusUnavailable:
            m_error = kLockedOut;
            break;
        case Failure::kNoPeer:
            m_error = connecting ? kNoConversation : kServerDied;
            break;
        case Failure::kTimedOut:
            m_error = TimeoutCode(static_cast<int>(transaction));
            break;
        case Failure::kPeerGone:
            m_error = connecting ? kNoConversation : kServerDied;
            break;
        case Failure::kRejected:
        case Failure::kStopped:
            m_error = connecting ? kNoConversation : kNotProcessed;
            break;
        case Failure::kBadArgument:
            m_error = kInvalidParameter;
            break;
        case Failure::kTooLarge:
            m_error = kMemoryError;
            break;
        case Failure::kBusBroken:
            m_error = kSystemError;
            break;
    }
    return false;
}

bool DDE::Open(const std::string& server, const std::string& topic) {
    if (IsConnected()) return Refuse(kInUse, "this conversation is already open");
    m_data.clear();
    return Finish(m_conversation.Open(server, topic, GetTimeout()), Transaction::kConnect);
}

bool DDE::Close() {
    m_conversation.Close();
    return true;
}

bool DDE::Peek(const std::string& item) {
    if (!IsConnected()) return Refuse(kNoConversation, "no conversation is open");
    std::string value;
    // An item containing a parenthesis is called as a method and its answer taken as the value.
    // Any other item is read as a property.
    const ddebus::Outcome outcome = item.find('(') == std::string::npos
                                        ? m_conversation.GetProperty(item, GetTimeout(), value)
                                        : m_conversation.Call(item, GetTimeout(), &value);
    if (!Finish(outcome, Transaction::kRequest)) return false;
    // m_data changes only on success, so a failed Peek leaves the previous value for Data().
    m_data = std::move(value);
    return true;
}

bool DDE::Poke(const std::string& item, const std::string& value) {
    if (GetWriteStatus()) return Refuse(kNotProcessed, kWritesLocked);
    if (!IsConnected()) return Refuse(kNoConversation, "no conversation is open");
    // The value becomes m_data before the write, so it stays there even when the poke fails.
    m_data = value;
    return Finish(m_conversation.SetProperty(item, value, GetTimeout()), Transaction::kPoke);
}

bool DDE::Execute(const std::string& command) {
    if (GetWriteStatus()) return Refuse(kNotProcessed, kWritesLocked);
    if (!IsConnected()) return Refuse(kNoConversation, "no conversation is open");
    return Finish(m_conversation.Call(command, GetTimeout()), Transaction::kExecute);
}

bool DDE::ExecuteScript(const std::string& file) {
    if (file.empty()) return Refuse(kInvalidParameter, "no script file is named");
    if (!IsConnected()) return Refuse(kNoConversation, "no conversation is open");
    std::string script;
    if (const int error = platform::ReadWholeFile(file, script))
        return Refuse(kInvalidParameter, file + ": " + platform::DescribeFileError(error));
    std::size_t start = 0;
    int number = 0;
    while (start < script.size()) {
        std::size_t end = script.find('\n', start);
        if (end == std::string::npos) end = script.size();
        std::string line = script.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ++number;
        // Execute checks the lock and the connection again for each line. A failing line is
        // logged, the rest still run, and the script answers true.
        if (line.find_first_not_of(" \t") != std::string::npos && !Execute(line))
            COVEngine::OVLogError("DdeScript: line %d of %s: %s", number, file.c_str(),
                                  Describe().c_str());
        start = end + 1;
    }
    return true;
}

unsigned DDE::GetLastError(std::string* text) {
    const unsigned code = m_error;
    // When the code has no text, m_error becomes kUnknownError and that is returned, but the hex
    // in the text still shows the code that was stored.
    std::string message = MessageOf(code) ? MessageOf(code) : "";
    if (message.empty() && code >= kFirstLibraryCode &&
        code < kFirstLibraryCode + kLibraryCodeCount)
        message = std::string("DDEML - ") + kLibraryTexts[code - kFirstLibraryCode];
    if (message.empty()) {
        message = "DDE - Unknown error";
        m_error = kUnknownError;
    }
    if (text) {
        std::array<char, kHexText> hex{};
        std::snprintf(hex.data(), hex.size(), "0x%x", code);
        *text = std::string(hex.data()) + " " + message;
    }
    return m_error;
}

std::string DDE::Describe() {
    std::string text;
    GetLastError(&text);
    return m_detail.empty() ? text : text + " (" + m_detail + ")";
}

DDE* DdeSlot(int id) {
    // Kept until the process ends: a conversation may stay open to the end.
    static auto* const slots = new std::array<DDE, kDdeSlotCount>();
    if (id < 0 || id >= kDdeSlotCount) return nullptr;
    return &(*slots)[static_cast<std::size_t>(id)];
}

void CloseDdeSlots() {
    // Calls Close on each slot, open or not. The first DdeSlot call creates the slots.
    for (int id = 0; id < kDdeSlotCount; ++id) DdeSlot(id)->Close();
}
