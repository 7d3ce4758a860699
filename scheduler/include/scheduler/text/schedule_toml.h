#pragma once
// Schedules as text people write and read (TOML), and back to the stored
// schedule bytes. Export then import gives the bytes a load and save of the
// schedule gives (the same bytes for a schedule saved by this version).
#include <memory>
#include <string>
#include <string_view>

class CTask;

namespace schedule_text {

// The text of the schedule stored in `archiveBytes`; false with the reason.
bool ExportSchedule(std::string_view archiveBytes, std::string& text, std::string& error);
// The schedule bytes of `text`; false with "NAME:LINE:COLUMN: message", where
// `name` names the text (its file).
bool ImportSchedule(std::string_view text, std::string_view name, std::string& archiveBytes,
                    std::string& error);
// One task from the text of a single task table (the form of one [[task]]).
std::unique_ptr<CTask> ImportTask(std::string_view text, std::string_view name, std::string& error);
// The text of one task, as in an export.
std::string ExportTask(const CTask& task);
// A copy of `task` with one setting "key=value" changed; a key of the trigger
// or of the first action is "trigger.every" or "action.0.command" style
// dotted path, the value TOML ("true", "10m", "2027-01-01T08:00:00") or plain
// text. Null with the reason when the key or value is bad.
std::unique_ptr<CTask> ChangeTask(const CTask& task, std::string_view setting, std::string& error);

}  // namespace schedule_text
