#pragma once
// One stored value in its readable form and back.
#include <toml++/toml.h>

#include <map>
#include <string>
#include <variant>
#include <vector>

#include "duration_text.h"
#include "schedule_fields.h"
#include "scheduler/archive/archive_hooks.h"

namespace schedule_text {

// A copy of an archive value.
using OwnedValue = std::variant<std::int32_t, std::uint32_t, std::uint16_t, double, std::string,
                                std::vector<std::string>, std::map<std::string, std::string>,
                                COleDateTime, COleDateTimeSpan>;

OwnedValue CopyValue(const ArchiveValue& value);

// Puts `value` under `field.key` in `table` (single-value forms only).
void PutValue(toml::table& table, const FieldSpec& field, const OwnedValue& value);
// Sets `value` from `node`; false with the reason.
bool ReadValue(const toml::node& node, const FieldSpec& field, const ArchiveValue& value,
               std::string& error);

// Where a node starts, as "NAME:LINE:COLUMN: ".
std::string Place(std::string_view name, const toml::source_region& region);

}  // namespace schedule_text
