/*
 * Reads a TOML node back into the live field an ArchiveValue points at. It accepts every form
 * value_export.cpp writes as well as hand-written ones, and it reports a message naming the field
 * when the node fits none. ReadValue dispatches on the pointer's type, and integers go through
 * ReadBounded and ReadInteger, which turn flags, words, flag lists and duration text into one
 * int64. Dates, spans and secrets accept both their readable form and the raw tables the exporter
 * falls back to. On failure, error is set and false is returned; the target may already be
 * changed, since ReadMap clears its map and ReadDate assigns before validating.
 */
#include <cmath>
#include <limits>

#include "common/password_scramble.h"
#include "value_forms.h"

namespace schedule_text {
namespace {

// Same shape test as LooksScrambled in value_export.cpp; the two must agree for scrambled text to
// be recognised in both directions.
constexpr std::size_t kScrambledLength = 66;
// Largest day count, of either sign, accepted from a {days = ...} span table; larger or non-finite
// counts are refused.
constexpr double kMaxSpanDays = 3650000.0;

std::string Quoted(std::string_view key) {
    return "\"" + std::string(key) + "\"";
}

// Joins the allowed words with ", " for error messages, so words read and write give "read,
// write"; no words give an empty text.
std::string WordList(std::span<const EnumWord> words) {
    std::string list;
    for (const EnumWord& word : words) list += (list.empty() ? "" : ", ") + std::string(word.word);
    return list;
}

// A list of flag words as their bits.
bool ReadFlagSet(const toml::array& list, const FieldSpec& field, std::int64_t& bits,
                 std::string& error) {
    // Each listed word ORs its value in, so repeats are harmless, and an empty list reads as 0,
    // which is how PutFlagSet writes no bits. A non-string item counts as unknown and is shown as
    // "?".
    bits = 0;
    for (const toml::node& item : list) {
        const auto* text = item.as_string();
        const EnumWord* found = nullptr;
        for (const EnumWord& word : field.words)
            if (text != nullptr && word.word == text->get()) found = &word;
        if (found == nullptr) {
            error = "unknown " + Quoted(field.key) + " flag " +
                    Quoted(text != nullptr ? text->get() : "?") + ": use " + WordList(field.words);
            return false;
        }
        bits |= found->value;
    }
    return true;
}

// Forms are tried in a fixed order: a flag-set list or single word, a boolean for kFlag, a word
// for kWords, duration text for kSeconds, then a plain integer. Any form also takes a plain
// integer. Only duration text and plain integers are range-checked; for example, a uint16 field
// given 70000 fails with "out of range (0 to 65535)".
bool ReadInteger(const toml::node& node, const FieldSpec& field, std::int64_t low,
                 std::int64_t high, std::int64_t& number, std::string& error) {
    if (field.form == FieldForm::kFlagSet) {
        if (const auto* list = node.as_array()) return ReadFlagSet(*list, field, number, error);
        // A single word is read as a one-word list.
        if (node.is_string()) return ReadFlagSet(toml::array{node}, field, number, error);
    }
    if (const auto* flag = node.as_boolean(); flag != nullptr && field.form == FieldForm::kFlag) {
        number = flag->get() ? 1 : 0;
        return true;
    }
    if (const auto* text = node.as_string()) {
        if (field.form == FieldForm::kWords) {
            for (const EnumWord& word : field.words)
                if (word.word == text->get()) {
                    number = word.value;
                    return true;
                }
            error = "unknown " + Quoted(field.key) + " value " + Quoted(text->get()) +
                    ": use one of " + WordList(field.words);
            return false;
        }
    }
    const auto* integer = node.as_integer();
    const auto* text = node.as_string();
    // Duration text is accepted only for kSeconds; any other string reaches the error below, whose
    // wording follows field.form.
    if (text != nullptr && field.form == FieldForm::kSeconds) {
        if (!ParseSeconds(text->get(), number, error)) return false;
    } else if (integer == nullptr) {
        error = Quoted(field.key) + " must be " +
                (field.form == FieldForm::kFlag      ? "true or false"
                 : field.form == FieldForm::kWords   ? "one of " + WordList(field.words)
                 : field.form == FieldForm::kSeconds ? "a duration like 10m"
                                                     : "a whole number");
        return false;
    } else {
        number = integer->get();
    }
    if (number < low || number > high) {
        error = Quoted(field.key) + " is out of range (" + std::to_string(low) + " to " +
                std::to_string(high) + ")";
        return false;
    }
    return true;
}

// The target type's own limits are the range, so every accepted number fits the cast; for int32
// that range is -2147483648 to 2147483647.
template <typename T>
bool ReadBounded(const toml::node& node, const FieldSpec& field, T& value, std::string& error) {
    std::int64_t number = 0;
    if (!ReadInteger(node, field, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(),
                     number, error))
        return false;
    value = static_cast<T>(number);
    return true;
}

// Accepts only a table whose single key is days, holding a number, the shape DaysTable writes; any
// extra key makes it fail.
bool ReadDays(const toml::node& node, double& days) {
    const auto* table = node.as_table();
    if (table == nullptr || table->size() != 1) return false;
    const std::optional<double> value = (*table)["days"].value<double>();
    if (!value) return false;
    days = *value;
    return true;
}

// Mirrors PutDate, accepting one of five forms: the three status words, a local date-time, a date
// alone taken as midnight, a time alone, or a {days = ...} table. A time alone goes through
// FromSeconds as seconds since midnight, so 09:30:15 gives 34215. Any other string ends at the
// error below.
bool ReadDate(const toml::node& node, const FieldSpec& field, COleDateTime& value,
              std::string& error) {
    static constexpr std::pair<std::string_view, COleDateTime::DateTimeStatus> kStatuses[] = {
        {"null", COleDateTime::null},
        {"invalid", COleDateTime::invalid},
        {"error", COleDateTime::error}};
    double days = 0;
    if (const auto* text = node.as_string()) {
        for (const auto& [word, status] : kStatuses)
            if (text->get() == word) {
                // Starts from a default object so that no earlier date stays behind the new
                // status.
                value = COleDateTime();
                value.SetStatus(status);
                return true;
            }
    } else if (const auto* stamp = node.as_date_time()) {
        // A date-time carrying an offset is refused rather than converted.
        if (stamp->get().offset) {
            error = Quoted(field.key) + ": schedule times are local, leave out the time zone";
            return false;
        }
        const toml::date& date = stamp->get().date;
        const toml::time& time = stamp->get().time;
        value = COleDateTime(date.year, date.month, date.day, time.hour, time.minute, time.second);
        // COleDateTime checks the parts, so a date such as February 30 leaves it invalid and fails
        // here.
        if (!value.IsValid()) error = Quoted(field.key) + " is not a valid date";
        return value.IsValid();
    } else if (const auto* date = node.as_date()) {
        value = COleDateTime(date->get().year, date->get().month, date->get().day, 0, 0, 0);
        return true;
    } else if (const auto* time = node.as_time()) {
        const toml::time& t = time->get();
        value = COleDateTime::FromSeconds(t.hour * 3600 + t.minute * 60 + t.second);
        return true;
    } else if (ReadDays(node, days)) {
        value = COleDateTime::FromVariantDate(days);
        return true;
    }
    error = Quoted(field.key) +
            " must be a local date-time like 2027-01-01T08:00:00, a time "
            "like 09:00:00, or null";
    return false;
}

// Text goes through ParseSeconds, and its second count n becomes n / kSecondsPerDay days. A {days
// = ...} table is taken as it stands only if it is finite and within kMaxSpanDays either way.
bool ReadSpan(const toml::node& node, const FieldSpec& field, COleDateTimeSpan& value,
              std::string& error) {
    double days = 0;
    std::int64_t seconds = 0;
    if (const auto* text = node.as_string()) {
        if (!ParseSeconds(text->get(), seconds, error)) return false;
        value =
            COleDateTimeSpan(static_cast<double>(seconds) / static_cast<double>(kSecondsPerDay));
        return true;
    }
    if (ReadDays(node, days) && std::isfinite(days) && std::fabs(days) <= kMaxSpanDays) {
        value = COleDateTimeSpan(days);
        return true;
    }
    error = Quoted(field.key) + " must be a duration like 10m, 2h or 1h30m";
    return false;
}

// Accepts three shapes. An {as_stored = ...} table's text is kept unchanged. A string not in the
// scrambled shape is taken as plain text. A scrambled string must be turned back by
// DecryptPassword. A table with any other key falls through to the "must be a text" error.
bool ReadSecret(const toml::node& node, const FieldSpec& field, std::string& value,
                std::string& error) {
    if (const auto* table = node.as_table()) {
        const std::optional<std::string> stored = (*table)["as_stored"].value<std::string>();
        if (stored && table->size() == 1) {
            value = *stored;
            return true;
        }
    }
    const auto* text = node.as_string();
    if (text == nullptr) {
        error = Quoted(field.key) + " must be a text";
        return false;
    }
    const std::string& given = text->get();
    if (given.size() != kScrambledLength || given.front() != '<' || given.back() != '>') {
        value = given;  // typed by hand; the next export scrambles it
        return true;
    }
    if (!DecryptPassword(given, value)) {
        error = Quoted(field.key) + " cannot be unscrambled with this user's key";
        return false;
    }
    return true;
}

bool ReadStrings(const toml::node& node, const FieldSpec& field, std::vector<std::string>& list,
                 std::string& error) {
    // Refuses a missing array, or a non-empty one holding anything but strings. The inner check
    // lets an empty array through, which the homogeneity test does not count as all-strings. The
    // list is cleared only after the check, so a refused node leaves it unchanged.
    const auto* array = node.as_array();
    if (array == nullptr || !array->is_homogeneous(toml::node_type::string)) {
        if (array == nullptr || !array->empty()) {
            error = Quoted(field.key) + " must be a list of texts";
            return false;
        }
    }
    list.clear();
    for (const toml::node& item : *array) list.push_back(item.as_string()->get());
    return true;
}

// The map is cleared before the checks, so on failure it is left empty or holding the entries read
// before the bad one.
bool ReadMap(const toml::node& node, const FieldSpec& field,
             std::map<std::string, std::string>& map, std::string& error) {
    const auto* table = node.as_table();
    map.clear();
    if (table == nullptr) {
        error = Quoted(field.key) + " must be a table of texts";
        return false;
    }
    for (const auto& [key, item] : *table) {
        if (!item.is_string()) {
            error = Quoted(field.key) + " must be a table of texts";
            return false;
        }
        map[std::string(key.str())] = item.as_string()->get();
    }
    return true;
}

}  // namespace

// Writes through the pointer the ArchiveValue holds, choosing the reader by pointer type; the
// three integer widths share ReadInteger with bounds taken from the type.
bool ReadValue(const toml::node& node, const FieldSpec& field, const ArchiveValue& value,
               std::string& error) {
    if (auto* const* number = std::get_if<std::int32_t*>(&value))
        return ReadBounded(node, field, **number, error);
    if (auto* const* number = std::get_if<std::uint32_t*>(&value))
        return ReadBounded(node, field, **number, error);
    if (auto* const* word = std::get_if<std::uint16_t*>(&value))
        return ReadBounded(node, field, **word, error);
    if (auto* const* number = std::get_if<double*>(&value)) {
        // value<double>() also converts an integer node, which is how the integers PutDouble
        // writes for whole values read back.
        const std::optional<double> given = node.value<double>();
        if (!given) error = Quoted(field.key) + " must be a number";
        if (given) **number = *given;
        return given.has_value();
    }
    if (auto* const* text = std::get_if<std::string*>(&value)) {
        // Only kSecret fields go through ReadSecret; other strings are stored as given.
        if (field.form == FieldForm::kSecret) return ReadSecret(node, field, **text, error);
        if (!node.is_string()) error = Quoted(field.key) + " must be a text";
        if (node.is_string()) **text = node.as_string()->get();
        return node.is_string();
    }
    if (auto* const* list = std::get_if<std::vector<std::string>*>(&value))
        return ReadStrings(node, field, **list, error);
    if (auto* const* map = std::get_if<std::map<std::string, std::string>*>(&value))
        return ReadMap(node, field, **map, error);
    if (auto* const* date = std::get_if<COleDateTime*>(&value))
        return ReadDate(node, field, **date, error);
    return ReadSpan(node, field, *std::get<COleDateTimeSpan*>(value), error);
}

}  // namespace schedule_text
