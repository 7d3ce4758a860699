#pragma once
// The data of one settings hive: keys named by backslash paths, each with
// typed values. Names of keys and values compare without regard to ASCII
// case and keep the case they were first written in.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::registry {

enum class Hive : std::uint8_t { ClassesRoot, CurrentUser, LocalMachine, Users, CurrentConfig };

// Type numbers as a Windows program knows them (REG_SZ = 1, ...): stored
// task results and macro commands report them.
enum class ValueType : std::uint32_t {
    None = 0,
    String = 1,
    ExpandString = 2,
    Binary = 3,
    DWord = 4,
    MultiString = 7,
    QWord = 11,
};

struct Value {
    ValueType type = ValueType::None;
    // String types: the text, without a terminating zero. Other types: the
    // raw bytes, numbers little-endian.
    std::string data;

    static Value String(std::string text);
    static Value DWord(std::uint32_t number);
    static Value Binary(std::string bytes);
    bool IsText() const { return type == ValueType::String || type == ValueType::ExpandString; }
    // The number of a 32-bit value; nullopt for a value of another type.
    std::optional<std::uint32_t> AsDWord() const;
    // The byte count a Windows program would see: text counts its zero.
    std::size_t StoredSize() const { return data.size() + (IsText() ? 1 : 0); }
    bool operator==(const Value&) const = default;
};

struct NamedValue {
    std::string name;  // "" is the key's default value
    Value value;
    bool operator==(const NamedValue&) const = default;
};

struct Key {
    std::string path;  // relative to the hive's root, case as first written
    std::vector<NamedValue> values;
    bool operator==(const Key&) const = default;

    const NamedValue* FindValue(std::string_view name) const;
    void SetValue(std::string_view name, Value value);
    bool RemoveValue(std::string_view name);
};

// ASCII-only case folding: the comparison rule for every name here.
std::string FoldCase(std::string_view text);

// "a\\b\\" and "\\a\\b" both become "a\b"; empty components are dropped.
std::string NormalizeKeyPath(std::string_view path);

class HiveData {
  public:
    const Key* Find(std::string_view path) const;
    Key* Find(std::string_view path);
    // Finds or creates the key and every missing ancestor.
    Key& Create(std::string_view path);
    bool HasChildren(std::string_view path) const;
    // Removes one key (not its children); false when it is absent.
    bool Remove(std::string_view path);
    // Names of the direct children, in folded-name order.
    std::vector<std::string> Children(std::string_view path) const;

    const std::map<std::string, Key>& Keys() const { return m_keys; }
    bool operator==(const HiveData&) const = default;

  private:
    std::map<std::string, Key> m_keys;  // folded path -> key
};

// "HKEY_CURRENT_USER" and so on.
std::string_view RootName(Hive hive);
// Long names and the short forms ("HKCU"), without regard to case.
std::optional<Hive> HiveFromRootName(std::string_view name);

}  // namespace platform::registry
