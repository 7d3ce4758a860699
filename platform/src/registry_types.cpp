/*
 * Defines the value, key and hive containers the registry code works on. A Value is a type tag
 * plus raw bytes, and a DWord number is held as four little-endian bytes. A Key keeps its values
 * in insertion order and matches names without regard to ASCII case. HiveData maps each key's
 * case-folded, normalized path to the Key, which keeps its path in the case first written. Every
 * lookup folds and normalizes its argument the same way, so "Software\App", "software\app\" and
 * "\SOFTWARE\\App" all reach one key.
 */
#include "platform/registry_types.h"

#include <array>

namespace platform::registry {
namespace {

struct RootNames {
    Hive hive;
    std::string_view longName;
    std::string_view shortName;
};

// RootName returns only the long name; HiveFromRootName accepts either name in any case.
constexpr std::array<RootNames, 5> kRoots{{
    {Hive::ClassesRoot, "HKEY_CLASSES_ROOT", "HKCR"},
    {Hive::CurrentUser, "HKEY_CURRENT_USER", "HKCU"},
    {Hive::LocalMachine, "HKEY_LOCAL_MACHINE", "HKLM"},
    {Hive::Users, "HKEY_USERS", "HKU"},
    {Hive::CurrentConfig, "HKEY_CURRENT_CONFIG", "HKCC"},
}};

// The separating backslash is required, so "ab" is not under "a"; every key is under the empty
// root path.
bool IsUnder(std::string_view folded, std::string_view parentFolded) {
    if (parentFolded.empty()) return true;
    return folded.size() > parentFolded.size() &&
           folded.substr(0, parentFolded.size()) == parentFolded &&
           folded[parentFolded.size()] == '\\';
}

}  // namespace

Value Value::String(std::string text) {
    return {ValueType::String, std::move(text)};
}

Value Value::DWord(std::uint32_t number) {
    // The least significant byte comes first: 0x12345678 becomes the bytes 78 56 34 12.
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<char>((number >> (8 * i)) & 0xFF);
    return {ValueType::DWord, std::move(bytes)};
}

std::optional<std::uint32_t> Value::AsDWord() const {
    // Only a DWord of exactly four bytes converts; the loop rebuilds the number starting from the
    // last byte.
    if (type != ValueType::DWord || data.size() != 4) return std::nullopt;
    std::uint32_t number = 0;
    for (size_t i = 4; i-- > 0;) number = (number << 8) | static_cast<unsigned char>(data[i]);
    return number;
}

Value Value::Binary(std::string bytes) {
    return {ValueType::Binary, std::move(bytes)};
}

const NamedValue* Key::FindValue(std::string_view name) const {
    const std::string folded = FoldCase(name);
    for (const auto& value : values)
        if (FoldCase(value.name) == folded) return &value;
    return nullptr;
}

// A match keeps the stored name's case and position, and a new name is appended, so names stay
// unique regardless of case.
void Key::SetValue(std::string_view name, Value value) {
    const std::string folded = FoldCase(name);
    for (auto& existing : values) {
        if (FoldCase(existing.name) == folded) {
            existing.value = std::move(value);
            return;
        }
    }
    values.push_back({std::string(name), std::move(value)});
}

bool Key::RemoveValue(std::string_view name) {
    const std::string folded = FoldCase(name);
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (FoldCase(it->name) == folded) {
            values.erase(it);
            return true;
        }
    }
    return false;
}

// Only ASCII A to Z are folded; other bytes pass through unchanged.
std::string FoldCase(std::string_view text) {
    std::string folded(text);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    return folded;
}

std::string NormalizeKeyPath(std::string_view path) {
    std::string result;
    size_t start = 0;
    // Empty segments are dropped, so "\a\\b\" becomes "a\b" and "\" becomes the empty root path.
    // start runs one past the last separator so that the final segment is included.
    while (start <= path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string_view::npos) end = path.size();
        if (end > start) {
            if (!result.empty()) result += '\\';
            result.append(path.substr(start, end - start));
        }
        start = end + 1;
    }
    return result;
}

const Key* HiveData::Find(std::string_view path) const {
    auto it = m_keys.find(FoldCase(NormalizeKeyPath(path)));
    return it == m_keys.end() ? nullptr : &it->second;
}

Key* HiveData::Find(std::string_view path) {
    auto it = m_keys.find(FoldCase(NormalizeKeyPath(path)));
    return it == m_keys.end() ? nullptr : &it->second;
}

Key& HiveData::Create(std::string_view rawPath) {
    const std::string path = NormalizeKeyPath(rawPath);
    size_t pos = 0;
    for (;;) {
        pos = path.find('\\', pos);
        const std::string prefix = path.substr(0, pos);
        // For "A\B\C" this inserts "a", "a\b" and "a\b\c" where absent, and an existing entry
        // keeps its stored case. An empty path creates the root entry.
        auto [it, inserted] = m_keys.try_emplace(FoldCase(prefix));
        if (inserted) it->second.path = prefix;
        if (pos == std::string::npos) return it->second;
        ++pos;
    }
}

bool HiveData::HasChildren(std::string_view path) const {
    const std::string folded = FoldCase(NormalizeKeyPath(path));
    // The root has children when any key other than the root entry exists.
    if (folded.empty()) return m_keys.size() > (m_keys.count("") ? 1u : 0u);
    // Every descendant starts with "path\", and such names sort together.
    const std::string prefix = folded + '\\';
    // lower_bound lands on the first name not sorting before "path\"; if that name lacks the
    // prefix, no name has it.
    auto it = m_keys.lower_bound(prefix);
    return it != m_keys.end() && it->first.compare(0, prefix.size(), prefix) == 0;
}

bool HiveData::Remove(std::string_view path) {
    // Only that key is erased, not its descendants.
    return m_keys.erase(FoldCase(NormalizeKeyPath(path))) > 0;
}

std::vector<std::string> HiveData::Children(std::string_view path) const {
    const std::string folded = FoldCase(NormalizeKeyPath(path));
    // Every key is scanned, and a direct child has no backslash after its parent's prefix. Under
    // "a", the keys "a\B", "a\b\c" and "ab" give just "B", in its stored case.
    const size_t skip = folded.empty() ? 0 : folded.size() + 1;
    std::vector<std::string> names;
    for (const auto& [foldedPath, key] : m_keys) {
        if (foldedPath.empty() || !IsUnder(foldedPath, folded)) continue;
        if (foldedPath.find('\\', skip) != std::string::npos) continue;  // a grandchild
        names.push_back(key.path.substr(skip));
    }
    return names;
}

std::string_view RootName(Hive hive) {
    for (const auto& root : kRoots)
        if (root.hive == hive) return root.longName;
    // A hive missing from the table gives an empty name.
    return {};
}

std::optional<Hive> HiveFromRootName(std::string_view name) {
    const std::string folded = FoldCase(name);
    for (const auto& root : kRoots)
        if (folded == FoldCase(root.longName) || folded == FoldCase(root.shortName))
            return root.hive;
    return std::nullopt;
}

}  // namespace platform::registry
