/*
 * Turns the value stream that a storing archive reports into a TOML table, writing only the values
 * that differ from what a newly created object of the same class would store. Each reported object
 * opens a Frame on a stack. OnLayer steps through the class chain base class first, and each value
 * takes its name from the next FieldSpec of the current layer. Nested objects go into an array
 * named by an earlier count field, or into the child table named by the layer. Weekday flags,
 * interval parts and hot-key halves arrive as several values and are written as one key once all
 * have arrived.
 */
#include "schedule_exporter.h"

#include <cstdlib>

#include "hot_key_text.h"
#include "scheduler/archive/archive.h"

namespace schedule_text {
namespace {

constexpr std::size_t kWeekdayCount = 7;
constexpr std::size_t kPartCount = 4;
// Dates within 400 days of the current time, either side, are taken to come from the clock.
constexpr std::int64_t kClockWindowSeconds = 400 * kSecondsPerDay;

// The values a class's Serialize writes for a new object, its own only.
class DefaultsRecorder : public CArchiveObserver {
  public:
    // Depth counts nested objects, so only the values of the outermost object (depth 1) are
    // recorded and the values of its children are skipped.
    void OnObjectBegin(const CRuntimeClass&) override { ++m_depth; }
    void OnNullObject() override {}
    void OnObjectEnd() override { --m_depth; }
    void OnLayer() override {
        // A new list starts at each layer of the outer object. Values reported before the first
        // layer have no list and are dropped.
        if (m_depth == 1) layers.emplace_back();
    }
    void OnValue(const ArchiveValue& value) override {
        if (m_depth == 1 && !layers.empty()) layers.back().push_back(CopyValue(value));
    }
    std::vector<std::vector<OwnedValue>> layers;

  private:
    int m_depth = 0;
};

// When every value is 0 or 1, the array holds the names of the set days: {0,1,1,1,1,1,0} gives
// ["mon","tue","wed","thu","fri"]. Any other value makes the array hold all seven integers as they
// are.
toml::array WeekdayArray(const std::array<std::int32_t, 7>& days) {
    toml::array array;
    bool flags = true;
    for (const std::int32_t day : days) flags = flags && (day == 0 || day == 1);
    for (std::size_t day = 0; day < kWeekdayCount; ++day) {
        if (!flags)
            array.push_back(static_cast<std::int64_t>(days[day]));
        else if (days[day] == 1)
            array.push_back(std::string(kWeekdayNames[day]));
    }
    return array;
}

// Duration text cannot carry a minus sign, so any negative part switches to a plain array of the
// four integers. Otherwise {0,1,30,0} becomes "1h30m".
void PutParts(toml::table& table, std::string_view key, const std::array<std::int32_t, 4>& parts) {
    bool negative = false;
    for (const std::int32_t part : parts) negative = negative || part < 0;
    if (!negative) {
        table.insert_or_assign(key, FormatDuration({parts[0], parts[1], parts[2], parts[3]}));
        return;
    }
    toml::array array;
    for (const std::int32_t part : parts) array.push_back(static_cast<std::int64_t>(part));
    table.insert_or_assign(key, std::move(array));
}

}  // namespace

const Defaults& ScheduleExporter::DefaultsOf(const CRuntimeClass& runtimeClass) {
    const auto found = m_defaults.find(&runtimeClass);
    if (found != m_defaults.end()) return found->second;
    DefaultsRecorder recorder;
    // A class without a creation function records no layers. Find then returns null, so every
    // value of that class counts as changed.
    if (runtimeClass.m_pfnCreateObject != nullptr)
        WriteArchiveObject(*runtimeClass.m_pfnCreateObject(), &recorder);
    // A default date near today came from the clock (a first run "now"): an
    // import at another time would not give it back, so it is always written.
    const COleDateTime now = COleDateTime::GetCurrentTime();
    Defaults defaults;
    for (std::vector<OwnedValue>& layer : recorder.layers) {
        defaults.layers.emplace_back();
        for (OwnedValue& value : layer) {
            const auto* date = std::get_if<COleDateTime>(&value);
            // A clock date is stored as an empty entry, so OnValue treats the value as changed and
            // always writes it.
            const bool fromClock = date != nullptr && date->IsValid() &&
                                   std::llabs(*date - now) <= kClockWindowSeconds;
            defaults.layers.back().push_back(
                fromClock ? std::nullopt : std::optional<OwnedValue>(std::move(value)));
        }
    }
    // unordered_map keeps references to its elements valid across insertions, so the reference
    // returned here, which frames hold, stays usable while other classes are added.
    return m_defaults[&runtimeClass] = std::move(defaults);
}

toml::table* ScheduleExporter::PlaceObject(Frame& parent) {
    // Once a count field has set listKey, every later child of this frame is appended to that
    // array, which is created on first use. The layer's child key is used only before that.
    if (!parent.listKey.empty()) {
        toml::node* existing = parent.table->get(parent.listKey);
        if (existing == nullptr)
            existing = &parent.table->insert(parent.listKey, toml::array()).first->second;
        toml::array& list = *existing->as_array();
        list.push_back(toml::table());
        return list.back().as_table();
    }
    // Otherwise the parent's current layer decides. A CTask layer, for example, places its nested
    // object in a fresh "trigger" table, replacing any earlier one.
    const LayerSpec* layer =
        parent.layer >= 0
            ? FindLayer(parent.chain[static_cast<std::size_t>(parent.layer)]->m_lpszClassName)
            : nullptr;
    // With no layer spec or no child key, the object has no place, and the caller reports this.
    if (layer == nullptr || layer->childKey.empty()) return nullptr;
    return parent.table->insert_or_assign(layer->childKey, toml::table()).first->second.as_table();
}

void ScheduleExporter::OnObjectBegin(const CRuntimeClass& runtimeClass) {
    Frame frame;
    frame.runtimeClass = &runtimeClass;
    frame.chain = ClassChain(runtimeClass);
    frame.defaults = &DefaultsOf(runtimeClass);
    // The first object fills the root table. Nested objects go wherever the parent frame's state
    // places them.
    frame.table = m_frames.empty() ? &m_root : PlaceObject(m_frames.back());
    if (frame.table == nullptr) {
        m_error = std::string("no place for an object of class ") + runtimeClass.m_lpszClassName;
        // Falls back to the root so the values still have somewhere to go, while the error stays
        // set for the caller.
        frame.table = &m_root;
    }
    const LayerSpec* own = FindLayer(runtimeClass.m_lpszClassName);
    // A class with a type word, such as CInterval with "interval", records that word under
    // kTypeKey so an import can pick the class.
    if (own != nullptr && !own->typeWord.empty())
        frame.table->insert_or_assign(kTypeKey, std::string(own->typeWord));
    m_frames.push_back(std::move(frame));
}

void ScheduleExporter::OnObjectEnd() {
    m_frames.pop_back();
}

void ScheduleExporter::OnLayer() {
    if (m_frames.empty()) return;
    Frame& frame = m_frames.back();
    // layer starts at -1, so the first layer reported is 0, which is the base-most class in chain.
    ++frame.layer;
    frame.field = 0;
}

const FieldSpec* ScheduleExporter::NextField(Frame& frame) {
    const auto layerIndex = static_cast<std::size_t>(frame.layer);
    const LayerSpec* layer = layerIndex < frame.chain.size()
                                 ? FindLayer(frame.chain[layerIndex]->m_lpszClassName)
                                 : nullptr;
    // Fields are matched by position: the n-th value in a layer takes the n-th FieldSpec of that
    // class. Only the first missing name is kept in m_error.
    if (layer == nullptr || frame.field >= layer->fields.size()) {
        if (m_error.empty())
            m_error =
                std::string("no name for a value of class ") + frame.runtimeClass->m_lpszClassName;
        return nullptr;
    }
    return &layer->fields[frame.field++];
}

void ScheduleExporter::GatherHotKey(Frame& frame, const FieldSpec& field, std::uint16_t value,
                                    bool changed) {
    // The first value is the key code and the second is the modifier bits. Nothing is written
    // until both have arrived and at least one differs from its default.
    frame.hotKey[frame.hotKeyCount++] = value;
    frame.hotKeyChanged = frame.hotKeyChanged || changed;
    if (frame.hotKeyCount != frame.hotKey.size() || !frame.hotKeyChanged) return;
    std::string text;
    // The text form is used when the modifiers hold only known bits. Otherwise a table with the
    // two numbers keeps the value exact.
    if (FormatHotKey(frame.hotKey[0], frame.hotKey[1], text)) {
        frame.table->insert_or_assign(field.key, text);
        return;
    }
    toml::table parts;
    parts.insert("code", static_cast<std::int64_t>(frame.hotKey[0]));
    parts.insert("modifiers", static_cast<std::int64_t>(frame.hotKey[1]));
    frame.table->insert_or_assign(field.key, std::move(parts));
}

void ScheduleExporter::Gather(Frame& frame, const FieldSpec& field, const OwnedValue& value,
                              bool changed) {
    const std::int32_t number = std::get<std::int32_t>(value);
    if (field.form == FieldForm::kWeekday) {
        // Seven Sunday-first weekday values, or four interval parts, are collected in turn. The
        // key is written once the last value arrives, and only if any value in the group changed.
        frame.weekdays[frame.weekdayCount++] = number;
        frame.weekdaysChanged = frame.weekdaysChanged || changed;
        if (frame.weekdayCount == kWeekdayCount && frame.weekdaysChanged)
            frame.table->insert_or_assign(field.key, WeekdayArray(frame.weekdays));
        return;
    }
    frame.parts[frame.partCount++] = number;
    frame.partsChanged = frame.partsChanged || changed;
    if (frame.partCount == kPartCount && frame.partsChanged)
        PutParts(*frame.table, field.key, frame.parts);
}

void ScheduleExporter::OnValue(const ArchiveValue& value) {
    if (m_frames.empty()) return;
    Frame& frame = m_frames.back();
    const FieldSpec* field = NextField(frame);
    if (field == nullptr) return;
    const OwnedValue owned = CopyValue(value);
    // NextField has already advanced frame.field, so this value's own index is one less.
    const std::optional<OwnedValue>* fallback = frame.defaults->Find(frame.layer, frame.field - 1);
    // A value counts as changed when there is no default, when the default came from the clock, or
    // when it differs. An unchanged flag therefore writes nothing.
    const bool changed = fallback == nullptr || !*fallback || !(owned == **fallback);
    // A count field only marks the key of the list that the following child objects will fill. The
    // number itself is not written, because the array length carries it.
    if (field->form == FieldForm::kCount) {
        frame.listKey = field->key;
        return;
    }
    const bool gathered =
        field->form == FieldForm::kWeekday || field->form == FieldForm::kIntervalPart;
    // A gathered field holding a value of another type falls through and is written on its own.
    if (gathered && std::holds_alternative<std::int32_t>(owned))
        return Gather(frame, *field, owned, changed);
    const auto* word = std::get_if<std::uint16_t>(&owned);
    // Only the first two 16-bit hot-key values are gathered; any further one is written on its
    // own.
    if (field->form == FieldForm::kHotKey && word != nullptr && frame.hotKeyCount < 2)
        return GatherHotKey(frame, *field, *word, changed);
    if (changed) PutValue(*frame.table, *field, owned);
}

}  // namespace schedule_text
