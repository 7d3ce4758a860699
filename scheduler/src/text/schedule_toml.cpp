#include "scheduler/text/schedule_toml.h"

#include <sstream>

#include "schedule_exporter.h"
#include "schedule_source.h"
#include "scheduler/archive/archive.h"
#include "scheduler/tasks/scheduler.h"

namespace schedule_text {
namespace {

constexpr std::string_view kHeader =
    "# A tidewatch schedule: tidewatch --import FILE.toml FILE.tdw turns it into a schedule.\n";

bool Parse(std::string_view text, std::string_view name, toml::table& table, std::string& error) {
    try {
        table = toml::parse(text, name);
        return true;
    } catch (const toml::parse_error& failure) {
        error = Place(name, failure.source()) + std::string(failure.description());
        return false;
    }
}

std::unique_ptr<CObject> Load(const toml::table& table, std::string_view name,
                              const CRuntimeClass& expected, std::string& error) {
    ScheduleSource source(table, std::string(name));
    std::string reason;
    std::unique_ptr<CObject> object = LoadArchiveObject(source, expected, reason);
    if (!object) error = source.ReportedError() ? reason : source.LastPlace() + reason;
    return object;
}

std::string Text(const CObject& object, std::string& error) {
    ScheduleExporter exporter;
    WriteArchiveObject(object, &exporter);
    if (!exporter.Error().empty()) {
        error = exporter.Error();
        return {};
    }
    std::ostringstream out;
    out << exporter.Root() << '\n';
    return out.str();
}

}  // namespace

bool ExportSchedule(std::string_view archiveBytes, std::string& text, std::string& error) {
    std::string reason;
    const std::unique_ptr<CObject> schedule =
        ReadArchiveObject(archiveBytes, CScheduler::classCScheduler, reason);
    if (!schedule) {
        error = "not a schedule: " + reason;
        return false;
    }
    std::string body = Text(*schedule, error);
    if (!error.empty()) return false;
    text = std::string(kHeader) + body;
    return true;
}

bool ImportSchedule(std::string_view text, std::string_view name, std::string& archiveBytes,
                    std::string& error) {
    toml::table table;
    if (!Parse(text, name, table, error)) return false;
    const std::unique_ptr<CObject> schedule = Load(table, name, CScheduler::classCScheduler, error);
    if (!schedule) return false;
    archiveBytes = WriteArchiveObject(*schedule);
    return true;
}

std::unique_ptr<CTask> ImportTask(std::string_view text, std::string_view name,
                                  std::string& error) {
    toml::table table;
    if (!Parse(text, name, table, error)) return nullptr;
    std::unique_ptr<CObject> task = Load(table, name, CTask::classCTask, error);
    return std::unique_ptr<CTask>(static_cast<CTask*>(task.release()));
}

std::string ExportTask(const CTask& task) {
    std::string error;
    return Text(task, error);
}

}  // namespace schedule_text
