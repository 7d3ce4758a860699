/*
 * Converts a schedule between the binary archive and TOML text, and loads a single task from text.
 * Export reads the bytes as a CScheduler, requires every byte to be used, then writes the object
 * again through an archive whose observer, a ScheduleExporter, builds the table; older schemas
 * that the bytes recorded travel along as a "schemas" table. Import reverses this: parse, read the
 * schemas table, let ScheduleSource drive the classes' Serialize, then write the object to bytes
 * under the same older schemas.
 */
#include "scheduler/text/schedule_toml.h"

#include <sstream>

#include "schedule_exporter.h"
#include "schedule_source.h"
#include "scheduler/archive/archive.h"
#include "scheduler/archive/known_classes.h"
#include "scheduler/tasks/scheduler.h"

namespace schedule_text {
namespace {

// A TOML comment line, so reading an exported file back skips it.
constexpr std::string_view kHeader =
    "# A tidewatch schedule: tidewatch --import FILE.toml FILE.tdw turns it into a schedule.\n";

// The classes an old file stored in an older schema, by class name.
toml::table SchemasTable(const CArchive::SchemaMap& schemas) {
    toml::table table;
    for (const auto& [runtimeClass, schema] : schemas)
        table.insert(runtimeClass->m_lpszClassName, static_cast<std::int64_t>(schema));
    return table;
}

bool ReadSchemas(const toml::table& root, std::string_view name, CArchive::SchemaMap& schemas,
                 std::string& error) {
    const toml::node* node = root.get(kSchemasKey);
    if (node == nullptr) return true;
    const toml::table* table = node->as_table();
    if (table == nullptr) {
        error = Place(name, node->source()) + "\"schemas\" must be a table of class schemas";
        return false;
    }
    for (const auto& [key, value] : *table) {
        const CRuntimeClass* runtimeClass = FindKnownClass(key.str());
        const std::optional<std::int64_t> schema = value.value<std::int64_t>();
        // A schema must lie between 1 and the class's current one: for a class at schema 3, values
        // 1 to 3 pass and 0 or 4 fail. Without the key, every class is read at its current schema.
        if (runtimeClass == nullptr || !schema || *schema < 1 ||
            *schema > runtimeClass->m_wSchema) {
            error = Place(name, value.source()) + "no class " + std::string(key.str()) +
                    " has schema " + (schema ? std::to_string(*schema) : std::string("?"));
            return false;
        }
        schemas[runtimeClass] = static_cast<std::uint16_t>(*schema);
    }
    return true;
}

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
                              const CRuntimeClass& expected, const CArchive::SchemaMap& schemas,
                              std::string& error) {
    ScheduleSource source(table, std::string(name));
    CArchive ar(source);
    ar.SetOlderSchemas(schemas);
    std::unique_ptr<CObject> object = ar.ReadObject(expected, false);
    // An error the source reported already begins with its place; one raised elsewhere, such as by
    // a class's Serialize, gets the place of the last object read.
    if (ar.Failed()) error = source.ReportedError() ? ar.Error() : source.LastPlace() + ar.Error();
    return ar.Failed() ? nullptr : std::move(object);
}

std::string Text(const CObject& object, const CArchive::SchemaMap& schemas, std::string& error) {
    ScheduleExporter exporter;
    CArchive ar;
    ar.SetObserver(&exporter);
    ar.SetOlderSchemas(schemas);
    ar.WriteObject(&object);
    if (!exporter.Error().empty()) {
        error = exporter.Error();
        return {};
    }
    toml::table root = exporter.Root();
    if (!schemas.empty()) root.insert(kSchemasKey, SchemasTable(schemas));
    std::ostringstream out;
    out << root << '\n';
    return out.str();
}

}  // namespace

bool ExportSchedule(std::string_view archiveBytes, std::string& text, std::string& error) {
    CArchive ar(archiveBytes);
    const std::unique_ptr<CObject> schedule = ar.ReadObject(CScheduler::classCScheduler, false);
    // Bytes left after the schedule object make the input fail as not a schedule.
    if (!ar.Failed() && !ar.AtEnd()) ar.Fail("unexpected bytes after the object");
    if (ar.Failed()) {
        error = "not a schedule: " + ar.Error();
        return false;
    }
    std::string body = Text(*schedule, ar.OlderSchemas(), error);
    if (!error.empty()) return false;
    text = std::string(kHeader) + body;
    return true;
}

bool ImportSchedule(std::string_view text, std::string_view name, std::string& archiveBytes,
                    std::string& error) {
    toml::table table;
    CArchive::SchemaMap schemas;
    if (!Parse(text, name, table, error) || !ReadSchemas(table, name, schemas, error)) return false;
    const std::unique_ptr<CObject> schedule =
        Load(table, name, CScheduler::classCScheduler, schemas, error);
    if (!schedule) return false;
    CArchive ar;
    // The same older schemas that the text named, so the bytes keep them.
    ar.SetOlderSchemas(schemas);
    ar.WriteObject(schedule.get());
    archiveBytes = ar.Bytes();
    return true;
}

std::unique_ptr<CTask> ImportTask(std::string_view text, std::string_view name,
                                  std::string& error) {
    toml::table table;
    if (!Parse(text, name, table, error)) return nullptr;
    std::unique_ptr<CObject> task = Load(table, name, CTask::classCTask, {}, error);
    // A failed Load yields null, so the result is null too; ClassOf admits only CTask or classes
    // derived from it.
    return std::unique_ptr<CTask>(static_cast<CTask*>(task.release()));
}

std::string ExportTask(const CTask& task) {
    std::string error;
    // The error is discarded; a failed export returns empty text.
    return Text(task, {}, error);
}

}  // namespace schedule_text
