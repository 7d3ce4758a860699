#include "platform/registry_store.h"

#include <sys/stat.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <mutex>

#include "platform/atomic_file.h"
#include "platform/diagnostics.h"
#include "platform/paths.h"
#include "platform/registry_text.h"

namespace platform::registry {
namespace {

constexpr mode_t kFileMode = 0600;
constexpr mode_t kDirectoryMode = 0700;

// Identifies one version of a hive file: a rename or rewrite changes it.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    long long mtimeNs = 0;
    bool operator==(const FileIdentity&) const = default;
};

struct HiveState {
    std::mutex mutex;
    std::string path;  // the file the cache was read from
    FileIdentity identity;
    HiveData data;
    bool cached = false;
    bool damagedInPlace = false;  // damaged and could not be moved aside
    // The text of each key as last written, by folded path: a write formats
    // only the keys it changed.
    std::map<std::string, std::string> keyTexts;
    std::size_t keyTextBytes = 0;
    bool keyTextsValid = false;
};

std::array<HiveState, 5>& States() {
    static std::array<HiveState, 5> states;
    return states;
}

HiveState& StateOf(Hive hive) {
    return States()[static_cast<size_t>(hive)];
}

std::atomic<std::uint64_t> g_parses{0};
std::atomic<std::uint64_t> g_keysFormatted{0};

std::string_view FileNameOf(Hive hive) {
    switch (hive) {
        case Hive::ClassesRoot:
            return "classes_root.reg";
        case Hive::CurrentUser:
            return "current_user.reg";
        case Hive::LocalMachine:
            return "local_machine.reg";
        case Hive::Users:
            return "users.reg";
        case Hive::CurrentConfig:
            return "current_config.reg";
    }
    return "unknown.reg";
}

std::string DirectoryOf(Hive hive) {
    return hive == Hive::CurrentUser ? UserConfigDirectory() : MachineConfigDirectory();
}

// Fills `identity`; false when the file does not exist.
int StatFile(const std::string& path, FileIdentity& identity) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return errno;
    identity = {st.st_dev, st.st_ino, st.st_size,
                st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
    return 0;
}

std::string AsidePathFor(const std::string& path) {
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string aside = path + ".damaged-" + stamp;
    FileIdentity unused;
    for (int n = 2; StatFile(aside, unused) == 0; ++n)
        aside = path + ".damaged-" + stamp + "-" + std::to_string(n);
    return aside;
}

// Moves a damaged file out of the way so that it is kept, not overwritten.
// The caller holds the hive's file lock.
void SetDamagedFileAside(HiveState& state, const ParseOutcome& fault, std::string& report) {
    const std::string aside = AsidePathFor(state.path);
    std::string what = "Settings file " + state.path + " is damaged at line " +
                       std::to_string(fault.line) + " (" + fault.reason + ")";
    if (::rename(state.path.c_str(), aside.c_str()) == 0) {
        report = what + "; it was kept as " + aside + " and defaults are used.";
        state.damagedInPlace = false;
    } else {
        report = what + "; it could not be moved aside (" + std::strerror(errno) +
                 "), so defaults are used and the file is left unchanged.";
        state.damagedInPlace = true;
    }
}

// Brings the cache up to date with the file. `lockHeld` tells whether the
// caller already holds the hive's file lock (a second flock would wait on it).
// A problem found goes to `report`, for the caller to pass on once it has let
// go of the hive: the problem sink may itself read settings.
void Refresh(HiveState& state, Hive hive, bool lockHeld, std::string& report) {
    const std::string path = DirectoryOf(hive) + "/" + std::string(FileNameOf(hive));
    if (path != state.path) {  // the configuration directory moved (tests do this)
        state.path = path;
        state.cached = false;
        state.damagedInPlace = false;
    }
    FileIdentity identity;
    if (StatFile(path, identity) != 0) {
        state.keyTextsValid = false;
        state.data = {};
        state.identity = {};
        state.cached = true;
        state.damagedInPlace = false;
        return;
    }
    if (state.cached && identity == state.identity) return;

    state.keyTextsValid = false;
    state.identity = identity;
    state.cached = true;
    std::string text;
    if (int error = ReadWholeFile(path, text); error != 0) {
        report = "Settings file " + path + " cannot be read (" + DescribeFileError(error) +
                 "); defaults are used and the file is left unchanged.";
        state.data = {};
        state.damagedInPlace = true;
        return;
    }
    HiveData data;
    ++g_parses;
    const ParseOutcome outcome = ParseHiveText(text, hive, data);
    if (outcome.ok) {
        state.data = std::move(data);
        state.damagedInPlace = false;
        return;
    }
    state.data = {};
    if (lockHeld) {
        SetDamagedFileAside(state, outcome, report);
        return;
    }
    FileLock lock(path + ".lock");
    FileIdentity again;
    // Another process may have mended or replaced it meanwhile.
    if (StatFile(path, again) == 0 && again == identity) {
        SetDamagedFileAside(state, outcome, report);
    } else {
        state.cached = false;
        Refresh(state, hive, true, report);
    }
}

ErrorCode ValidName(std::string_view name) {
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return kErrorInvalidParameter;
    return kErrorSuccess;
}

using Change = std::function<ErrorCode(HiveData&, bool& changed)>;

void PassOn(const std::string& report) {
    if (!report.empty()) ReportProblem(report);
}

template <typename Reader>
ErrorCode Read(Hive hive, Reader&& reader) {
    HiveState& state = StateOf(hive);
    std::string report;
    ErrorCode result;
    {
        std::lock_guard guard(state.mutex);
        Refresh(state, hive, false, report);
        result = reader(static_cast<const HiveData&>(state.data));
    }
    PassOn(report);
    return result;
}

void KeepKeyText(HiveState& state, const std::string& folded, const Key* key, Hive hive) {
    auto it = state.keyTexts.find(folded);
    if (it != state.keyTexts.end()) {
        state.keyTextBytes -= it->second.size();
        if (key == nullptr) state.keyTexts.erase(it);
    }
    if (key == nullptr) return;
    ++g_keysFormatted;
    std::string& text = state.keyTexts[folded];
    text = FormatKeyText(*key, hive);
    state.keyTextBytes += text.size();
}

// The file's new text after a change to the key at `changedPath`: that key
// and its ancestors (a change may have made them) are formatted again, every
// other key's text is kept. The first write after a read formats them all.
std::string NewHiveText(HiveState& state, Hive hive, std::string_view changedPath) {
    if (!state.keyTextsValid) {
        state.keyTexts.clear();
        state.keyTextBytes = 0;
        for (const auto& [folded, key] : state.data.Keys()) KeepKeyText(state, folded, &key, hive);
        state.keyTextsValid = true;
    } else {
        const std::string path = NormalizeKeyPath(changedPath);
        for (size_t pos = 0;; ++pos) {
            pos = path.find('\\', pos);
            const std::string prefix = path.substr(0, pos);
            KeepKeyText(state, FoldCase(prefix), state.data.Find(prefix), hive);
            if (pos == std::string::npos) break;
        }
    }
    std::vector<const std::string*> texts;
    texts.reserve(state.keyTexts.size());
    for (const auto& [folded, text] : state.keyTexts) texts.push_back(&text);
    return JoinHiveText(state.keyTextBytes, texts);
}

// Runs `change` on the freshest data under the file lock; writes the file
// when `change` reports that it changed something to the key at `path`. The
// cache is changed in place, not copied: when the write fails, the file read
// again at the next use stands for the undo.
ErrorCode ModifyLocked(HiveState& state, Hive hive, std::string_view path, const Change& change,
                       std::string& report) {
    const std::string directory = DirectoryOf(hive);
    if (int error = MakeDirectories(directory, kDirectoryMode); error != 0)
        return ErrorFromErrno(error);
    FileLock lock(directory + "/" + std::string(FileNameOf(hive)) + ".lock");
    if (!lock.Held()) return ErrorFromErrno(lock.Error());
    Refresh(state, hive, true, report);
    if (state.damagedInPlace) return kErrorRegistryCorrupt;

    bool changed = false;
    const ErrorCode result = change(state.data, changed);
    if (!changed) return result;
    int error = 0;
    if (result == kErrorSuccess)
        error = ReplaceFileAtomically(state.path, NewHiveText(state, hive, path), kFileMode);
    // Our own file needs no parse as long as nobody else writes it.
    if (result == kErrorSuccess && error == 0 && StatFile(state.path, state.identity) == 0)
        return kErrorSuccess;
    state.cached = false;
    state.keyTextsValid = false;
    if (result != kErrorSuccess) return result;
    return error != 0 ? ErrorFromErrno(error) : kErrorSuccess;
}

ErrorCode Modify(Hive hive, std::string_view path, const Change& change) {
    HiveState& state = StateOf(hive);
    std::string report;
    ErrorCode result;
    {
        std::lock_guard guard(state.mutex);
        result = ModifyLocked(state, hive, path, change, report);
    }
    PassOn(report);
    return result;
}

}  // namespace

StoreWork WorkDone() {
    return {g_parses.load(), g_keysFormatted.load()};
}

std::string HiveFilePath(Hive hive) {
    return DirectoryOf(hive) + "/" + std::string(FileNameOf(hive));
}

ErrorCode KeyExists(Hive hive, std::string_view path) {
    return Read(hive, [&](const HiveData& data) {
        return (NormalizeKeyPath(path).empty() || data.Find(path) != nullptr) ? kErrorSuccess
                                                                              : kErrorFileNotFound;
    });
}

ErrorCode CreateKey(Hive hive, std::string_view path) {
    if (ErrorCode error = ValidName(path); error != kErrorSuccess) return error;
    return Modify(hive, path, [&](HiveData& data, bool& changed) {
        changed = NormalizeKeyPath(path).empty() ? false : data.Find(path) == nullptr;
        if (changed) data.Create(path);
        return kErrorSuccess;
    });
}

ErrorCode DeleteKey(Hive hive, std::string_view path) {
    if (NormalizeKeyPath(path).empty()) return kErrorAccessDenied;  // a root stays
    return Modify(hive, path, [&](HiveData& data, bool& changed) {
        if (data.Find(path) == nullptr) return kErrorFileNotFound;
        if (data.HasChildren(path)) return kErrorKeyHasChildren;
        changed = data.Remove(path);
        return kErrorSuccess;
    });
}

ErrorCode QueryValue(Hive hive, std::string_view path, std::string_view name, Value& out) {
    return Read(hive, [&](const HiveData& data) {
        const Key* key = data.Find(path);
        if (key == nullptr) return kErrorFileNotFound;
        const NamedValue* value = key->FindValue(name);
        if (value == nullptr) return kErrorFileNotFound;
        out = value->value;
        return kErrorSuccess;
    });
}

ErrorCode SetValue(Hive hive, std::string_view path, std::string_view name, const Value& value) {
    if (ValidName(path) != kErrorSuccess || ValidName(name) != kErrorSuccess)
        return kErrorInvalidParameter;
    return Modify(hive, path, [&](HiveData& data, bool& changed) {
        Key& key = data.Create(path);
        const NamedValue* existing = key.FindValue(name);
        changed = existing == nullptr || !(existing->value == value);
        if (changed) key.SetValue(name, value);
        return kErrorSuccess;
    });
}

ErrorCode DeleteValue(Hive hive, std::string_view path, std::string_view name) {
    return Modify(hive, path, [&](HiveData& data, bool& changed) {
        Key* key = data.Find(path);
        if (key == nullptr || !key->RemoveValue(name)) return kErrorFileNotFound;
        changed = true;
        return kErrorSuccess;
    });
}

ErrorCode ListSubKeys(Hive hive, std::string_view path, std::vector<std::string>& names) {
    return Read(hive, [&](const HiveData& data) {
        if (!NormalizeKeyPath(path).empty() && data.Find(path) == nullptr)
            return kErrorFileNotFound;
        names = data.Children(path);
        return kErrorSuccess;
    });
}

ErrorCode ListValues(Hive hive, std::string_view path, std::vector<NamedValue>& values) {
    return Read(hive, [&](const HiveData& data) {
        const Key* key = data.Find(path);
        values = key != nullptr ? key->values : std::vector<NamedValue>{};
        return (key != nullptr || NormalizeKeyPath(path).empty()) ? kErrorSuccess
                                                                  : kErrorFileNotFound;
    });
}

}  // namespace platform::registry
