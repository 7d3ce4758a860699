/*
 * Builds the readable TOML form of an object while an archive stores it, comparing each value
 * against per-class defaults. ScheduleExporter receives its callbacks in archive order and keeps
 * one Frame per open object. It exposes the finished table through Root and the first naming
 * failure through Error, and both are meant to be read after storing has ended.
 */
#pragma once
// Builds the readable form of objects from what a storing archive reports.
#include <toml++/toml.h>

#include <array>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "value_forms.h"

namespace schedule_text {

// A new object's values by class layer; none where the default comes from
// the clock.
struct Defaults {
    std::vector<std::vector<std::optional<OwnedValue>>> layers;
    // A layer of -1, cast to size_t, is out of range and gives null. A null result and a pointer
    // to an empty entry both mean there is no default to compare with.
    const std::optional<OwnedValue>* Find(int layer, std::size_t field) const {
        const auto index = static_cast<std::size_t>(layer);
        return index < layers.size() && field < layers[index].size() ? &layers[index][field]
                                                                     : nullptr;
    }
};

class ScheduleExporter : public CArchiveObserver {
  public:
    void OnObjectBegin(const CRuntimeClass& runtimeClass) override;
    void OnNullObject() override {}
    void OnObjectEnd() override;
    void OnLayer() override;
    void OnValue(const ArchiveValue& value) override;

    const toml::table& Root() const { return m_root; }
    // Empty unless a class or value had no readable name.
    const std::string& Error() const { return m_error; }

  private:
    // Holds the per-object state while that object's values arrive. The three gather groups each
    // collect consecutive values of one key until the group is complete.
    struct Frame {
        toml::table* table = nullptr;
        const CRuntimeClass* runtimeClass = nullptr;
        std::vector<const CRuntimeClass*> chain;
        // Stays -1 until the first OnLayer, then indexes chain, base class first.
        int layer = -1;
        // Index of the next FieldSpec within the current layer, reset to 0 by each OnLayer.
        std::size_t field = 0;
        const Defaults* defaults = nullptr;
        // Set by a count field and never cleared while the frame is open.
        std::string_view listKey;
        std::array<std::int32_t, 7> weekdays{};
        std::size_t weekdayCount = 0;
        bool weekdaysChanged = false;
        std::array<std::int32_t, 4> parts{};
        std::size_t partCount = 0;
        bool partsChanged = false;
        // Holds the key code first, then the modifier bits.
        std::array<std::uint16_t, 2> hotKey{};
        std::size_t hotKeyCount = 0;
        bool hotKeyChanged = false;
    };

    toml::table* PlaceObject(Frame& parent);
    const Defaults& DefaultsOf(const CRuntimeClass& runtimeClass);
    const FieldSpec* NextField(Frame& frame);
    void Gather(Frame& frame, const FieldSpec& field, const OwnedValue& value, bool changed);
    void GatherHotKey(Frame& frame, const FieldSpec& field, std::uint16_t value, bool changed);

    toml::table m_root;
    // Stack of open objects; the back frame receives each value and is the parent of the next
    // nested object.
    std::vector<Frame> m_frames;
    // Filled on first use of each class and kept for the lifetime of the exporter.
    std::unordered_map<const CRuntimeClass*, Defaults> m_defaults;
    std::string m_error;
};

}  // namespace schedule_text
