#pragma once
// The readable names of the stored fields of every schedule class: for each
// class layer, its values in the order its Serialize handles them, each with
// a key and the form it takes in the text.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

struct CRuntimeClass;

namespace schedule_text {

enum class FieldForm : std::uint8_t {
    kPlain,         // the value's natural form
    kFlag,          // an integer 0/1 as false/true
    kWords,         // an integer enumeration as words
    kWeekday,       // one of seven integers gathered into a list of day names
    kIntervalPart,  // one of four integers (days, hours, minutes, seconds) as "1h30m"
    kSeconds,       // an integer count of seconds as a duration
    kSecret,        // a password, scrambled with the user's key
    kCount,         // the length of the list of objects named by the key
    kHotKey,        // a key code then its modifiers, as "ctrl+alt+F5"
    kFlagSet,       // bits as a list of words
};

struct EnumWord {
    std::int32_t value;
    std::string_view word;
};

struct FieldSpec {
    std::string_view key;
    FieldForm form = FieldForm::kPlain;
    std::span<const EnumWord> words = {};
};

struct LayerSpec {
    std::string_view className;
    // The "type" word of a class that can stand on its own, else empty.
    std::string_view typeWord;
    std::vector<FieldSpec> fields;
    // The key of the one object this layer holds (a task's trigger), if any.
    std::string_view childKey = {};
};

// The layer of the class called `className`, or null.
const LayerSpec* FindLayer(std::string_view className);
// The class whose type word is `word`, or null.
const CRuntimeClass* FindClassByType(std::string_view word);
// The class and its bases, the root-most (CObject excluded) first: the order
// of the layers in its stored form.
std::vector<const CRuntimeClass*> ClassChain(const CRuntimeClass& runtimeClass);
// Every key an object of `runtimeClass` may hold ("type" included).
std::vector<std::string_view> AllowedKeys(const CRuntimeClass& runtimeClass);

inline constexpr std::string_view kTypeKey = "type";
// At the top of a schedule: the classes an old file stored in an older schema.
inline constexpr std::string_view kSchemasKey = "schemas";

}  // namespace schedule_text
