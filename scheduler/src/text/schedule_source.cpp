/*
 * Answers a loading CArchive from a parsed TOML table, so each class's own Serialize builds its
 * objects from text. BeginObject picks the table for the next object (the root, a layer's child
 * key, or the next element of a list whose count was just read), settles its class, rejects
 * unknown keys and pushes a Frame, which EndObject pops. Each OnLayer moves the top frame to the
 * next class of its chain, and each Fill takes that layer's next FieldSpec, so the calls must
 * arrive in exactly the order the layers list their fields. Only the first error is reported, with
 * its place in the text.
 */
#include "schedule_source.h"

#include <algorithm>

#include "hot_key_text.h"
#include "scheduler/archive/archive.h"
#include "scheduler/archive/object.h"

namespace schedule_text {
namespace {

constexpr std::size_t kWeekdayCount = 7;
constexpr std::size_t kPartCount = 4;

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// Fills all seven day values at once. A string is a day list, an array of seven integers is copied
// as the stored values unchanged, and an array of strings adds each item's days; the named forms
// end as 0 or 1 per day, so an empty array leaves every day 0.
bool ReadWeekdays(const toml::node& node, std::array<std::int32_t, 7>& days, std::string& error) {
    WeekdaySet set{};
    if (const auto* text = node.as_string()) {
        if (!AddWeekdayList(text->get(), set, error)) return false;
    } else if (const auto* array = node.as_array();
               array != nullptr && array->size() == kWeekdayCount &&
               array->is_homogeneous(toml::node_type::integer)) {
        for (std::size_t day = 0; day < kWeekdayCount; ++day)
            days[day] = static_cast<std::int32_t>(array->get(day)->as_integer()->get());
        return true;
    } else if (array != nullptr &&
               (array->empty() || array->is_homogeneous(toml::node_type::string))) {
        for (const toml::node& item : *array)
            if (!AddWeekdays(item.as_string()->get(), set, error)) return false;
    } else {
        error = "\"weekdays\" must be a list of day names like [\"mon\", \"tue\"] or \"mon-fri\"";
        return false;
    }
    for (std::size_t day = 0; day < kWeekdayCount; ++day) days[day] = set[day] ? 1 : 0;
    return true;
}

// Both forms pass through 64-bit parts, so each part is checked to fit an int32 before it is
// stored; on an out-of-range part the earlier parts are already written.
bool ReadParts(const toml::node& node, std::array<std::int32_t, 4>& parts, std::string& error) {
    DurationParts given{};
    if (const auto* text = node.as_string()) {
        if (!ParseDuration(text->get(), given, error)) return false;
    } else if (const auto* array = node.as_array();
               array != nullptr && array->size() == kPartCount &&
               array->is_homogeneous(toml::node_type::integer)) {
        for (std::size_t part = 0; part < kPartCount; ++part)
            given[part] = array->get(part)->as_integer()->get();
    } else {
        error = "\"every\" must be a duration like 10m, 2h or 1d";
        return false;
    }
    for (std::size_t part = 0; part < kPartCount; ++part) {
        if (given[part] < INT32_MIN || given[part] > INT32_MAX) {
            error = "\"every\" is out of range";
            return false;
        }
        parts[part] = static_cast<std::int32_t>(given[part]);
    }
    return true;
}

// Slot 0 gets the key code and slot 1 the modifiers, from a string or from a table with exactly
// the integer keys code and modifiers.
bool ReadHotKey(const toml::node& node, std::array<std::uint16_t, 2>& hotKey, std::string& error) {
    if (const auto* text = node.as_string())
        return ParseHotKey(text->get(), hotKey[0], hotKey[1], error);
    const auto* table = node.as_table();
    const std::optional<std::int64_t> code =
        table ? (*table)["code"].value<std::int64_t>() : std::nullopt;
    const std::optional<std::int64_t> modifiers =
        table ? (*table)["modifiers"].value<std::int64_t>() : std::nullopt;
    // A present code implies a non-null table, so the size check only runs on a table; requiring
    // size 2 rejects any extra key.
    if (!code || !modifiers || table->size() != 2 || *code < 0 || *code > UINT16_MAX ||
        *modifiers < 0 || *modifiers > UINT16_MAX) {
        error = "\"hot_key\" must be a key like \"ctrl+alt+F5\"";
        return false;
    }
    hotKey = {static_cast<std::uint16_t>(*code), static_cast<std::uint16_t>(*modifiers)};
    return true;
}

}  // namespace

ScheduleSource::ScheduleSource(const toml::table& root, std::string name)
    : m_root(root), m_name(std::move(name)), m_lastRegion(root.source()) {}

void ScheduleSource::Fail(CArchive& ar, const toml::source_region& region,
                          const std::string& message) {
    // Later failures, often caused by the first, are dropped. m_reported tells the caller that the
    // message already carries its place.
    if (ar.Failed()) return;
    m_reported = true;
    ar.Fail(Place(m_name, region) + message);
}

const toml::node* ScheduleSource::ChildNode(Frame& parent, std::string_view& noun) {
    // After a kCount field the parent's children come one by one from that list, listPosition
    // advancing per call; a missing or exhausted list gives null, which BeginObject reports as
    // missing unless null is allowed.
    if (!parent.listKey.empty()) {
        noun = parent.listKey;
        const toml::array* list = parent.table->get_as<toml::array>(parent.listKey);
        if (list == nullptr || parent.listPosition >= list->size()) return nullptr;
        return list->get(parent.listPosition++);
    }
    // Before the first OnLayer the layer is -1, which casts to the largest size_t and so finds no
    // layer.
    const auto layerIndex = static_cast<std::size_t>(parent.layer);
    const LayerSpec* layer = layerIndex < parent.chain.size()
                                 ? FindLayer(parent.chain[layerIndex]->m_lpszClassName)
                                 : nullptr;
    if (layer == nullptr || layer->childKey.empty()) return nullptr;
    noun = layer->childKey;
    return parent.table->get(layer->childKey);
}

const CRuntimeClass* ScheduleSource::ClassOf(const toml::table& table,
                                             const CRuntimeClass& expected, std::string_view noun,
                                             CArchive& ar) {
    // Without a "type" key the expected class is used, but only if it can be created itself; a
    // type word must name a class derived from the expected one.
    const toml::node* type = table.get(kTypeKey);
    if (type == nullptr) {
        if (expected.m_pfnCreateObject != nullptr) return &expected;
        Fail(ar, table.source(), Quoted(noun) + " needs a \"type\"");
        return nullptr;
    }
    const CRuntimeClass* found =
        type->is_string() ? FindClassByType(type->as_string()->get()) : nullptr;
    if (found == nullptr || !found->IsDerivedFrom(expected)) {
        const std::string given = type->is_string() ? type->as_string()->get() : "?";
        Fail(ar, type->source(), "unknown " + std::string(noun) + " type " + Quoted(given));
        return nullptr;
    }
    return found;
}

bool ScheduleSource::CheckKeys(const toml::table& table, const CRuntimeClass& runtimeClass,
                               CArchive& ar) {
    std::vector<std::string_view> allowed = AllowedKeys(runtimeClass);
    // The frame for this object is not pushed yet, so an empty stack means the outermost object,
    // the only one allowed the schemas table.
    if (m_frames.empty()) allowed.push_back(kSchemasKey);
    for (const auto& [key, node] : table) {
        if (std::find(allowed.begin(), allowed.end(), key.str()) != allowed.end()) continue;
        Fail(ar, key.source(), "unknown key " + Quoted(key.str()));
        return false;
    }
    return true;
}

const CRuntimeClass* ScheduleSource::BeginObject(const CRuntimeClass& expected, bool allowNull,
                                                 CArchive& ar) {
    const toml::node* node = &m_root;
    std::string_view noun = "schedule";
    // Only ChildNode can give null, so m_frames is non-empty wherever the missing-object error
    // below uses its back.
    if (!m_frames.empty()) node = ChildNode(m_frames.back(), noun);
    if (node == nullptr) {
        if (!allowNull) Fail(ar, m_frames.back().table->source(), "missing " + Quoted(noun));
        return nullptr;
    }
    const toml::table* table = node->as_table();
    if (table == nullptr) {
        Fail(ar, node->source(), Quoted(noun) + " must be a table");
        return nullptr;
    }
    // Set before the checks, so an error the archive raises while reading this object points at
    // it.
    m_lastRegion = table->source();
    const CRuntimeClass* runtimeClass = ClassOf(*table, expected, noun, ar);
    if (runtimeClass == nullptr || !CheckKeys(*table, *runtimeClass, ar)) return nullptr;
    Frame frame;
    frame.table = table;
    frame.runtimeClass = runtimeClass;
    frame.chain = ClassChain(*runtimeClass);
    m_frames.push_back(std::move(frame));
    return runtimeClass;
}

void ScheduleSource::EndObject(CArchive&) {
    // Records the ending object, so an error raised before the next object begins still points at
    // this one.
    m_lastRegion = m_frames.back().table->source();
    m_frames.pop_back();
}

void ScheduleSource::OnLayer(CArchive&) {
    if (m_frames.empty()) return;
    ++m_frames.back().layer;
    m_frames.back().field = 0;
}

const FieldSpec* ScheduleSource::NextField(Frame& frame, CArchive& ar) {
    const auto layerIndex = static_cast<std::size_t>(frame.layer);
    const LayerSpec* layer = layerIndex < frame.chain.size()
                                 ? FindLayer(frame.chain[layerIndex]->m_lpszClassName)
                                 : nullptr;
    // A value beyond the layer's listed fields, or no layer at all, means the class stores
    // something the text has no key for.
    if (layer == nullptr || frame.field >= layer->fields.size()) {
        Fail(ar, frame.table->source(),
             std::string("no readable name for a value of ") + frame.runtimeClass->m_lpszClassName);
        return nullptr;
    }
    return &layer->fields[frame.field++];
}

void ScheduleSource::FillCount(Frame& frame, const FieldSpec& field, std::int32_t& count,
                               CArchive& ar) {
    // The list key is set first, so the children read next come from this list even when the key
    // is missing and the count is 0.
    frame.listKey = field.key;
    frame.listPosition = 0;
    const toml::node* node = frame.table->get(field.key);
    if (node == nullptr) {
        count = 0;
        return;
    }
    const toml::array* list = node->as_array();
    if (list == nullptr || !list->is_homogeneous(toml::node_type::table)) {
        Fail(ar, node->source(),
             Quoted(field.key) + " must be a list of tables ([[" + std::string(field.key) + "]])");
        return;
    }
    count = static_cast<std::int32_t>(list->size());
}

void ScheduleSource::FillGathered(Frame& frame, const FieldSpec& field, std::int32_t& value,
                                  CArchive& ar) {
    const toml::node* node = frame.table->get(field.key);
    const bool weekday = field.form == FieldForm::kWeekday;
    // The position is taken before the missing-key check so each field of the kind keeps its own
    // index. The key is parsed once, on the first field of its kind; for "1h30m" the four interval
    // fields then receive 0, 1, 30 and 0 in turn.
    const std::size_t index = weekday ? frame.weekdayCount++ : frame.partCount++;
    if (node == nullptr) return;
    std::string error;
    if (weekday && !frame.weekdays) {
        frame.weekdays.emplace();
        if (!ReadWeekdays(*node, *frame.weekdays, error)) return Fail(ar, node->source(), error);
    }
    if (!weekday && !frame.parts) {
        frame.parts.emplace();
        if (!ReadParts(*node, *frame.parts, error)) return Fail(ar, node->source(), error);
    }
    value = weekday ? (*frame.weekdays)[index] : (*frame.parts)[index];
}

void ScheduleSource::FillHotKey(Frame& frame, const FieldSpec& field, std::uint16_t& value,
                                CArchive& ar) {
    const toml::node* node = frame.table->get(field.key);
    const std::size_t index = frame.hotKeyCount++;
    // Only the first two hot-key values are filled: the code, then the modifiers.
    if (node == nullptr || index >= 2) return;
    std::string error;
    if (!frame.hotKey) {
        frame.hotKey.emplace();
        if (!ReadHotKey(*node, *frame.hotKey, error)) return Fail(ar, node->source(), error);
    }
    value = (*frame.hotKey)[index];
}

void ScheduleSource::Fill(const ArchiveValue& value, CArchive& ar) {
    if (m_frames.empty()) return;
    Frame& frame = m_frames.back();
    const FieldSpec* field = NextField(frame, ar);
    if (field == nullptr) return;
    // Count and gathered forms are special only when the archive value is an int32, and a hot key
    // only when it is a uint16; any other pairing falls through to ReadValue with the field's own
    // form.
    auto* const* number = std::get_if<std::int32_t*>(&value);
    if (field->form == FieldForm::kCount && number != nullptr)
        return FillCount(frame, *field, **number, ar);
    const bool gathered =
        field->form == FieldForm::kWeekday || field->form == FieldForm::kIntervalPart;
    if (gathered && number != nullptr) return FillGathered(frame, *field, **number, ar);
    auto* const* word = std::get_if<std::uint16_t*>(&value);
    if (field->form == FieldForm::kHotKey && word != nullptr)
        return FillHotKey(frame, *field, **word, ar);
    const toml::node* node = frame.table->get(field->key);
    if (node == nullptr) return;  // left at the class's default
    std::string error;
    if (!ReadValue(*node, *field, value, error)) Fail(ar, node->source(), error);
}

}  // namespace schedule_text
