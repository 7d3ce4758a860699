#include "scheduler/actions/send_keys_action.h"

#include <vector>

#include "common/keystroke_parser.h"
#include "common/profile.h"
#include "common/send_keys.h"
#include "platform/atomic_file.h"
#include "platform/keyboard.h"
#include "platform/virtual_keys.h"

VESK_IMPLEMENT_SERIAL(CSendKeys, CBaseAction, 1);

namespace {

constexpr int kDefaultKeyDelayMs = 1;
// Longer than any sensible wait before typing: a day.
constexpr int kMaxInitialDelayMs = 24 * 60 * 60 * 1000;
// A key file is typed by hand-sized pieces; a larger one is a mistake.
constexpr std::size_t kMaxKeyFileBytes = 4 * 1024 * 1024;

unsigned int KeyDelayFromProfile() {
    const int delay = SafeGetProfileInt("System", "KeyDelay", kDefaultKeyDelayMs);
    return delay > 0 ? static_cast<unsigned int>(delay) : 0u;
}

// Caps Lock off for the object's lifetime, as it was afterwards.
class CapsLockOff {
  public:
    CapsLockOff() : m_wasOn(GetCapsLock()) {
        if (m_wasOn) SetCapsLock(0);
    }
    ~CapsLockOff() {
        if (m_wasOn) SetCapsLock(1);
    }
    CapsLockOff(const CapsLockOff&) = delete;
    CapsLockOff& operator=(const CapsLockOff&) = delete;

  private:
    bool m_wasOn;
};

}  // namespace

CSendKeys::CSendKeys(const CSendKeys& other) : CBaseAction(other) {
    CopyFields(other);
}

CSendKeys& CSendKeys::operator=(const CSendKeys& other) {
    if (this != &other) {
        CBaseAction::operator=(other);
        CopyFields(other);
    }
    return *this;
}

void CSendKeys::CopyFields(const CSendKeys& other) {
    m_strKeysToSend = other.m_strKeysToSend;
    m_strFileName = other.m_strFileName;
    m_bSendKeysFromFile = other.m_bSendKeysFromFile;
    m_nInitialDelay = other.m_nInitialDelay;
}

std::string CSendKeys::GetDescription() const {
    return m_bSendKeysFromFile ? "Send keys from file " + m_strFileName
                               : "Send keys " + m_strKeysToSend;
}

std::uint32_t CSendKeys::GetLastResult() const {
    // 0 is success for the task; this action's own success is 1.
    if (m_dwResult == kNotRun) return kNotRun;
    return m_dwResult == kSuccess ? 0 : 1;
}

std::string CSendKeys::GetLastResultAsString() const {
    if (m_dwResult == kNotRun) return "None";
    return m_dwResult == kSuccess ? "Success" : "Error";
}

void CSendKeys::Serialize(CArchive& ar) {
    ar.SerializeClass(CBaseAction::classCBaseAction);
    CBaseAction::Serialize(ar);
    ar.Version(1);
    ar.String(m_strKeysToSend);
    ar.String(m_strFileName);
    ar.Int(m_bSendKeysFromFile);
    ar.Int(m_nInitialDelay);
}

void CSendKeys::Fail(const std::string& problem) {
    m_dwResult = kFailure;
    LogError(problem);
}

bool CSendKeys::ReadLines(std::vector<std::string>& lines) {
    const std::string file = TranslateString(m_strFileName, false);
    std::string text;
    if (const int error = platform::ReadWholeFile(file, text, kMaxKeyFileBytes); error != 0) {
        Fail("File could not be opened " + file + ": " + platform::DescribeFileError(error));
        return false;
    }
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return true;
}

bool CSendKeys::Type(const std::string& keys, unsigned int keyDelay) {
    std::string buffer = keys;
    char* cursor = buffer.data();
    const char* const end = buffer.data() + buffer.size();
    while (cursor < end) {
        if (ShouldEnd()) return false;
        if (StuffOneKey(&cursor) <= 0) break;
        if (cursor < end && !Pause(keyDelay)) return false;
    }
    return true;
}

void CSendKeys::Run() {
    if (m_nInitialDelay < 0 || m_nInitialDelay > kMaxInitialDelayMs)
        return Fail("Send keys: the initial delay of " + std::to_string(m_nInitialDelay) +
                    " ms is out of range (0 to " + std::to_string(kMaxInitialDelayMs) + ")");
    std::vector<std::string> texts;
    if (m_bSendKeysFromFile) {
        if (!ReadLines(texts)) return;
    } else {
        texts.push_back(TranslateString(m_strKeysToSend, false));
    }
    if (!platform::SystemKeyboard().Available())
        return Fail("Send keys: there is no display to type into");
    if (!Pause(static_cast<unsigned int>(m_nInitialDelay)))
        return Fail("Send keys: stopped before typing");
    const unsigned int keyDelay = KeyDelayFromProfile();
    CapsLockOff capsLock;
    for (const std::string& text : texts)
        if (!Type(text, keyDelay)) return Fail("Send keys: stopped while typing");
    m_dwResult = kSuccess;
}
