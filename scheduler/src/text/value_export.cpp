/*
 * Turns one owned archive value into a TOML node under a field's key. It uses a readable form
 * chosen from the FieldSpec only where that form reads back exactly, and otherwise falls back to a
 * raw form. PutValue dispatches on the variant's type to one helper per kind. Each helper first
 * checks that its readable form fits the value (a known word, whole seconds, a date in range); if
 * not, it writes the plain number or a {days = ...} table. ReadValue in value_import.cpp accepts
 * the forms chosen here, so changing a form here needs a matching change in the reader.
 */
#include <cmath>

#include "common/password_scramble.h"
#include "value_forms.h"

namespace schedule_text {
namespace {

// Doubles up to this size are whole numbers exactly.
constexpr double kMaxExactInteger = 9007199254740992.0;
constexpr int kLastDay = 30;
constexpr int kBaseYear = 1899;
constexpr int kBaseMonth = 12;
constexpr int kMinYear = 1;
constexpr int kMaxYear = 9999;
constexpr std::size_t kScrambledLength = 66;

// insert_or_assign makes a later put under the same key replace the earlier node instead of being
// ignored.
template <typename Node>
void Put(toml::table& table, std::string_view key, Node&& node) {
    table.insert_or_assign(key, std::forward<Node>(node));
}

// The form is chosen by field.form. A flag is written only for exactly 0 or 1, so 2 stays the
// integer 2. A word is written only when one matches. Seconds text is written only for
// non-negative values. Every miss falls through to the plain integer, which ReadInteger also
// accepts for these forms.
void PutInt(toml::table& table, const FieldSpec& field, std::int32_t value) {
    if (field.form == FieldForm::kFlag && (value == 0 || value == 1))
        return Put(table, field.key, value == 1);
    if (field.form == FieldForm::kWords) {
        for (const EnumWord& word : field.words)
            if (word.value == value) return Put(table, field.key, std::string(word.word));
    }
    if (field.form == FieldForm::kSeconds && value >= 0)
        return Put(table, field.key, FormatSeconds(value));
    Put(table, field.key, static_cast<std::int64_t>(value));
}

// As the day count itself, where a readable form would not give it back exactly.
toml::table DaysTable(double days) {
    toml::table table;
    table.insert("days", days);
    return table;
}

// Whole values are written as integers, so 3.0 becomes 3. 2.5, NaN, infinities (which fail the
// size test) and anything with the sign bit set, including -0.0, stay doubles so they come back
// unchanged.
void PutDouble(toml::table& table, std::string_view key, double value) {
    if (std::trunc(value) == value && std::fabs(value) < kMaxExactInteger && !std::signbit(value))
        return Put(table, key, static_cast<std::int64_t>(value));
    Put(table, key, value);
}

// Null, invalid and error statuses become the words that ReadDate maps back, so only a valid date
// reaches the part getters. The nanosecond field is always 0, so anything finer than a second is
// dropped.
void PutDate(toml::table& table, std::string_view key, const COleDateTime& value) {
    if (value.GetStatus() == COleDateTime::null) return Put(table, key, std::string("null"));
    if (value.GetStatus() == COleDateTime::invalid) return Put(table, key, std::string("invalid"));
    if (value.GetStatus() == COleDateTime::error) return Put(table, key, std::string("error"));
    const toml::time time{static_cast<std::uint8_t>(value.GetHour()),
                          static_cast<std::uint8_t>(value.GetMinute()),
                          static_cast<std::uint8_t>(value.GetSecond()), 0};
    const int year = value.GetYear();
    // A date on kBaseYear-kBaseMonth-kLastDay is written as a bare time, which ReadDate turns back
    // through FromSeconds.
    if (year == kBaseYear && value.GetMonth() == kBaseMonth && value.GetDay() == kLastDay)
        return Put(table, key, time);
    // Years outside 1 to 9999 keep their exact day count through DaysTable instead of a date.
    if (year < kMinYear || year > kMaxYear)
        return Put(table, key, DaysTable(value.ToVariantDate()));
    const toml::date date{static_cast<std::uint16_t>(year),
                          static_cast<std::uint8_t>(value.GetMonth()),
                          static_cast<std::uint8_t>(value.GetDay())};
    // The date-time has no offset, since ReadDate refuses one that carries a time zone.
    Put(table, key, toml::date_time{date, time});
}

// Seconds text is used only for a whole, non-negative number of seconds that divides back to
// exactly the same day count. A span that comes out fractional, negative, -0 or inexact is kept as
// {days = ...} so nothing is rounded.
void PutSpan(toml::table& table, std::string_view key, const COleDateTimeSpan& value) {
    const double days = value.GetTotalDays();
    const double seconds = days * static_cast<double>(kSecondsPerDay);
    const bool whole = std::trunc(seconds) == seconds && std::fabs(seconds) < kMaxExactInteger;
    if (whole && seconds >= 0 && seconds / static_cast<double>(kSecondsPerDay) == days &&
        !std::signbit(days))
        return Put(table, key, FormatSeconds(static_cast<std::int64_t>(seconds)));
    Put(table, key, DaysTable(days));
}

bool LooksScrambled(const std::string& text) {
    return text.size() == kScrambledLength && text.front() == '<' && text.back() == '>';
}

// Text already in the scrambled shape goes under as_stored, so ReadSecret keeps it verbatim. Other
// text is scrambled with EncryptPassword and written as a bare string, which ReadSecret
// unscrambles.
void PutSecret(toml::table& table, std::string_view key, const std::string& text) {
    std::string scrambled;
    if (LooksScrambled(text)) {
        // Already in the scrambled shape: kept exactly, never unscrambled.
        toml::table asStored;
        asStored.insert("as_stored", text);
        return Put(table, key, std::move(asStored));
    }
    if (EncryptPassword(text, scrambled)) return Put(table, key, scrambled);
    Put(table, key, text);
}

// Bits as words, when every bit has one.
void PutFlagSet(toml::table& table, const FieldSpec& field, std::uint32_t bits) {
    // Collects the word of each set bit and writes the list only if those words cover every set
    // bit. With words a=1 and b=4, bits 5 gives ["a", "b"] and bits 7 gives 7, because bit 2 has
    // no word. Bits 0 gives an empty list, which ReadFlagSet reads back as 0.
    toml::array words;
    std::uint32_t named = 0;
    for (const EnumWord& word : field.words) {
        const auto bit = static_cast<std::uint32_t>(word.value);
        if ((bits & bit) == 0) continue;
        words.push_back(std::string(word.word));
        named |= bit;
    }
    if (named == bits) return Put(table, field.key, std::move(words));
    Put(table, field.key, static_cast<std::int64_t>(bits));
}

}  // namespace

// Every ArchiveValue alternative is a pointer to the live field, so dereferencing whichever one it
// holds yields an owned value of the same type.
OwnedValue CopyValue(const ArchiveValue& value) {
    return std::visit([](auto* pointer) -> OwnedValue { return *pointer; }, value);
}

// Tries each alternative in turn. The unsigned widths are written as int64 unless the field is a
// flag set, and the final std::get relies on COleDateTimeSpan being the only alternative left.
void PutValue(toml::table& table, const FieldSpec& field, const OwnedValue& value) {
    const std::string_view key = field.key;
    if (const auto* number = std::get_if<std::int32_t>(&value))
        return PutInt(table, field, *number);
    const bool flags = field.form == FieldForm::kFlagSet;
    if (const auto* number = std::get_if<std::uint32_t>(&value))
        return flags ? PutFlagSet(table, field, *number)
                     : Put(table, key, static_cast<std::int64_t>(*number));
    if (const auto* word = std::get_if<std::uint16_t>(&value))
        return flags ? PutFlagSet(table, field, *word)
                     : Put(table, key, static_cast<std::int64_t>(*word));
    if (const auto* number = std::get_if<double>(&value)) return PutDouble(table, key, *number);
    if (const auto* text = std::get_if<std::string>(&value)) {
        if (field.form == FieldForm::kSecret) return PutSecret(table, key, *text);
        return Put(table, key, *text);
    }
    if (const auto* list = std::get_if<std::vector<std::string>>(&value)) {
        toml::array array;
        for (const std::string& text : *list) array.push_back(text);
        return Put(table, key, std::move(array));
    }
    if (const auto* map = std::get_if<std::map<std::string, std::string>>(&value)) {
        toml::table strings;
        for (const auto& [name, text] : *map) strings.insert(name, text);
        return Put(table, key, std::move(strings));
    }
    if (const auto* date = std::get_if<COleDateTime>(&value)) return PutDate(table, key, *date);
    PutSpan(table, key, std::get<COleDateTimeSpan>(value));
}

// Uses the start of the region, so a node spanning several lines is reported where it begins.
std::string Place(std::string_view name, const toml::source_region& region) {
    return std::string(name) + ":" + std::to_string(region.begin.line) + ":" +
           std::to_string(region.begin.column) + ": ";
}

}  // namespace schedule_text
