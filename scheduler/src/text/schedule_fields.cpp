/*
 * Holds the naming tables that map each class's archived values to readable keys. Each class layer
 * has a LayerSpec: its class name, an optional type word for the type key, the keys of the values
 * its Serialize writes in the order written, and an optional key for a nested object. Several
 * consecutive fields with one key form one gathered value, and a count field marks that the
 * following nested objects form a list. FindLayer, FindClassByType, ClassChain and AllowedKeys
 * look these tables up by class name, by type word or through the class hierarchy.
 */
#include "schedule_fields.h"

#include <algorithm>

#include "scheduler/archive/known_classes.h"
#include "scheduler/archive/object.h"

namespace schedule_text {
namespace {

using F = FieldForm;

// Each pair gives a stored number and the word written in its place. The numbers need not start at
// 0 or run without gaps; kFileOperations, for example, starts at 1.
constexpr EnumWord kRunStyles[] = {
    {0, "hidden"}, {1, "normal"}, {2, "minimized"}, {3, "maximized"}};
constexpr EnumWord kPriorities[] = {{0, "realtime"}, {1, "high"}, {2, "normal"}, {3, "idle"}};
constexpr EnumWord kRandomUnits[] = {{0, "days"}, {1, "hours"}, {2, "minutes"}, {3, "seconds"}};
constexpr EnumWord kRunningStates[] = {{0, "running"}, {1, "not_running"}};
constexpr EnumWord kWindowStates[] = {
    {0, "running"}, {1, "not_running"}, {2, "responding"}, {3, "not_responding"}};
constexpr EnumWord kFileStates[] = {{0, "exists"},  {1, "not_exists"},       {2, "exists_unlocked"},
                                    {3, "changed"}, {4, "changed_unlocked"}, {5, "accessed"}};
constexpr EnumWord kSpaceComparisons[] = {{0, "more_than"}, {1, "less_than"}, {2, "equal"}};
constexpr EnumWord kExitComparisons[] = {{0, "equal"}, {1, "greater_than"}, {2, "less_than"}};
constexpr EnumWord kDelayKinds[] = {{0, "time"}, {1, "window"}, {2, "program"}};
constexpr EnumWord kFileOperations[] = {{1, "move"}, {2, "copy"}, {3, "delete"}, {4, "rename"}};
constexpr EnumWord kWindowOperations[] = {{0, "activate"}, {1, "maximize"}, {2, "minimize"},
                                          {3, "restore"},  {4, "hide"},     {5, "unhide"},
                                          {6, "close"}};
constexpr EnumWord kFailActions[] = {{0, "abort"}, {1, "continue"}, {2, "run_task"}};
constexpr EnumWord kSystemOperations[] = {
    {2, "reboot"}, {3, "shutdown"}, {4, "logoff"}, {5, "power_off"}};
constexpr EnumWord kTimeOutActions[] = {{0, "abort"}, {1, "continue"}};
// Each entry names one bit of a flag set, and the list order need not follow the bit values.
constexpr EnumWord kFileOperationFlags[] = {{0x0001, "multiple_destinations"},
                                            {0x0004, "silent"},
                                            {0x0008, "rename_on_collision"},
                                            {0x0010, "no_confirmation"},
                                            {0x0080, "files_only"},
                                            {0x0100, "simple_progress"},
                                            {0x0200, "no_confirm_mkdir"},
                                            {0x0400, "no_error_ui"},
                                            {0x0800, "no_copy_security"},
                                            {0x1000, "no_recursion"},
                                            {0x0002, "confirm_mouse"},
                                            {0x0020, "want_mapping_handle"},
                                            {0x0040, "allow_undo"}};
// Bits of a directory watch's notify filter, named the same way as other flag sets.
constexpr EnumWord kNotifyFilters[] = {{0x1, "file_name"},   {0x2, "dir_name"},
                                       {0x4, "attributes"},  {0x8, "size"},
                                       {0x10, "last_write"}, {0x100, "security"}};
constexpr EnumWord kServiceOperations[] = {
    {0, "start"}, {1, "stop"}, {2, "pause"}, {3, "continue"}};

// Read by position. The four "every" values are one interval, given as days, hours, minutes and
// seconds, because PutParts writes them through FormatDuration. The seven "weekdays" values are
// Sunday-first flags. These counts must equal kPartCount and kWeekdayCount in the exporter, or the
// gathered key is never written.
const std::vector<FieldSpec> kIntervalFields = {
    {"from_scheduled_time", F::kFlag},
    {"every", F::kIntervalPart},
    {"every", F::kIntervalPart},
    {"every", F::kIntervalPart},
    {"every", F::kIntervalPart},
    {"time_range", F::kFlag},
    {"start_time"},
    {"end_time"},
    {"weekdays", F::kWeekday},
    {"weekdays", F::kWeekday},
    {"weekdays", F::kWeekday},
    {"weekdays", F::kWeekday},
    {"weekdays", F::kWeekday},
    {"weekdays", F::kWeekday},
    {"weekdays", F::kWeekday},
    {"random", F::kFlag},
    {"random_unit", F::kWords, kRandomUnits},
    {"random_min"},
    {"random_max"},
};

// Used only by CRunProgram. CShellCommand lists its own fields in its own order.
const std::vector<FieldSpec> kProgramFields = {
    {"command"},
    {"working_dir"},
    {"separate_memory", F::kFlag},
    {"run_style", F::kWords, kRunStyles},
    {"priority", F::kWords, kPriorities},
    {"result"},
    {"result_text"},
};

// The schedule and its tasks.
std::vector<LayerSpec> TaskLayers() {
    // The two "hot_key" entries are the key code and then the modifier bits, gathered into one
    // key. "task" and "action" are counts, so the nested objects that follow them are appended to
    // arrays of those names. A nested object written by the CTask layer before the action count
    // goes into a "trigger" table. Field order must follow the order of the stored values exactly,
    // since the exporter matches values to fields purely by position.
    return {
        {"CBaseThread", "", {{"create_flags"}}},
        {"CScheduler",
         "",
         {{"suspended", F::kFlag},
          {"highest_task_id"},
          {"hot_key", F::kHotKey},
          {"hot_key", F::kHotKey},
          {"task", F::kCount},
          {"beep", F::kFlag},
          {"control_commands_in_menu", F::kFlag},
          {"running", F::kFlag},
          {"show_icons_in_menu", F::kFlag},
          {"translations"}}},
        {"CTask",
         "",
         {{"enabled", F::kFlag},
          {"log", F::kFlag},
          {"id"},
          {"description"},
          {"alarm", F::kFlag},
          {"suspend", F::kFlag},
          {"prompt", F::kFlag},
          {"delete_after_run", F::kFlag},
          {"disable_after_run", F::kFlag},
          {"hot_key", F::kHotKey},
          {"hot_key", F::kHotKey},
          {"in_menu", F::kFlag},
          {"log_file"},
          {"sound_file"},
          {"comment"},
          {"last_run"},
          {"action", F::kCount},
          {"create_desktop", F::kFlag},
          {"translations"},
          {"icon_index"},
          {"icon_file"}},
         "trigger"},
    };
}

// Every trigger and its base layers.
std::vector<LayerSpec> TriggerLayers() {
    // Base layers have an empty type word, so they cannot be chosen by type. An empty field list,
    // as for COnce, means the exporter expects no values from that class's own layer, and any
    // value there would be reported as having no name. CExitCodeTrigger keeps its nested object
    // under "program". Its fields come after those of its base layers in the table, because
    // ClassChain reports base classes first.
    return {
        {"CBaseTrigger", "", {}},
        {"CBaseScheduleTrigger",
         "",
         {{"next_run"},
          {"last_scheduled"},
          {"run_if_missed", F::kFlag},
          {"reschedule_if_missed", F::kFlag},
          {"reschedule_until", F::kFlag},
          {"until"}}},
        {"COnce", "once", {}},
        {"CInterval", "interval", kIntervalFields},
        {"CDaily", "daily", {}},
        {"CBaseTimedTrigger", "", {{"last_check"}, {"check_every"}}},
        {"CIdleTrigger", "idle", {{"idle_time", F::kSeconds}}},
        {"CStartupTrigger", "startup", {}},
        {"CExitCodeTrigger",
         "exit_code",
         {{"comparison", F::kWords, kExitComparisons}, {"exit_code"}, {"require_toggle", F::kFlag}},
         "program"},
        {"CServiceTrigger",
         "service",
         {{"service"},
          {"machine"},
          {"condition", F::kWords, kRunningStates},
          {"service_display_name"}}},
        {"CMailTrigger", "mail", {{"mail_server"}, {"login"}, {"password", F::kSecret}}},
        {"CApplicationTrigger",
         "window",
         {{"window"}, {"condition", F::kWords, kWindowStates}, {"wildcards", F::kFlag}}},
        {"CProcessTrigger", "process", {{"program"}, {"condition", F::kWords, kRunningStates}}},
        {"CFileTrigger", "file", {{"file"}, {"condition", F::kWords, kFileStates}}},
        {"CDiskSpaceTrigger",
         "disk_space",
         {{"path"}, {"comparison", F::kWords, kSpaceComparisons}, {"bytes"}}},
        {"CDirectoryChangeTrigger",
         "directory_change",
         {{"last_change"},
          {"directory"},
          {"subtree", F::kFlag},
          {"notify_filter", F::kFlagSet, kNotifyFilters}}},
    };
}

// Every action and its base layers.
std::vector<LayerSpec> ActionLayers() {
    // CBaseAction's "base_text" and "wait" come first in every action's table. Actions with an
    // empty list, such as CDosCommand, add no keys of their own beyond the type word, so their
    // tables hold only base-layer keys. Keys may repeat across classes, such as "program",
    // "command" or "password", because each class is looked up separately by its own name.
    return {
        {"CBaseAction", "", {{"base_text"}, {"wait", F::kFlag}}},
        {"CRunProgram", "program", kProgramFields},
        {"CDosCommand", "command", {}},
        {"COrvandelMacro", "macro", {}},
        {"CShellCommand",
         "open",
         {{"command"},
          {"working_dir"},
          {"run_style", F::kWords, kRunStyles},
          {"parameters"},
          {"result"},
          {"result_text"}}},
        {"CSendMail",
         "send_mail",
         {{"from"},
          {"to"},
          {"cc"},
          {"bcc"},
          {"subject"},
          {"body"},
          {"server"},
          {"errors_to"},
          {"reply_to"},
          {"attachments"}}},
        {"CNotecasterMessage", "notecaster_message", {{"computer"}, {"message"}}},
        {"CSQLScript",
         "sql_script",
         {{"script_file"},
          {"command"},
          {"dsn"},
          {"from_file", F::kFlag},
          {"user"},
          {"password", F::kSecret},
          {"connect_string"}}},
        {"CDelay",
         "delay",
         {{"delay", F::kSeconds},
          {"window"},
          {"program"},
          {"wait_for", F::kWords, kDelayKinds},
          {"time_out", F::kSeconds},
          {"on_time_out", F::kWords, kTimeOutActions},
          {"wildcards", F::kFlag},
          {"appear", F::kFlag}}},
        {"CFileOperation",
         "file_operation",
         {{"operation", F::kWords, kFileOperations},
          {"flags", F::kFlagSet, kFileOperationFlags},
          {"sources"},
          {"destinations"}}},
        {"CKillProgram", "kill_program", {{"program"}}},
        {"CLogToFile", "log_to_file", {{"file"}, {"text"}, {"add_date_time", F::kFlag}}},
        {"CWindowOperation",
         "window_operation",
         {{"operation", F::kWords, kWindowOperations}, {"window"}, {"wildcards", F::kFlag}}},
        {"COnError",
         "on_error",
         {{"on_failure", F::kWords, kFailActions}, {"retries"}, {"retry", F::kFlag}, {"task_id"}}},
        {"CScriptAction", "script", {{"script"}}},
        {"CSystemOperation",
         "system_operation",
         {{"operation", F::kWords, kSystemOperations}, {"force", F::kFlag}}},
        {"CServiceOperation",
         "service_operation",
         {{"service"},
          {"machine"},
          {"operation", F::kWords, kServiceOperations},
          {"service_display_name"}}},
        {"CSendKeys",
         "send_keys",
         {{"keys"}, {"keys_file"}, {"from_file", F::kFlag}, {"initial_delay_ms"}}},
        {"CNTEventLog",
         "event_log",
         {{"server"}, {"source"}, {"severity"}, {"category"}, {"text"}, {"event_id"}}},
        {"CPlaySound", "play_sound", {{"file"}}},
        {"CLogin",
         "login",
         {{"user"},
          {"password", F::kSecret},
          {"domain"},
          {"logon_type"},
          {"logon_provider"},
          {"reserved1"},
          {"reserved2"}}},
        {"CDisplayMessage", "display_message", {{"message"}, {"time_out", F::kSeconds}}},
        {"CInternetDownloadFile", "download", {{"url"}, {"file"}}},
    };
}

// Built once, on the first call, through static-local initialization, in the order tasks,
// triggers, actions. FindLayer returns the first match, so a class listed twice would only ever
// get its first entry.
const std::vector<LayerSpec>& Layers() {
    static const std::vector<LayerSpec> layers = [] {
        std::vector<LayerSpec> all = TaskLayers();
        for (auto part : {TriggerLayers(), ActionLayers()})
            all.insert(all.end(), part.begin(), part.end());
        return all;
    }();
    return layers;
}

}  // namespace

// Linear search by exact class name. Returns null for a class without a table, which the exporter
// reports as having no name.
const LayerSpec* FindLayer(std::string_view className) {
    for (const LayerSpec& layer : Layers())
        if (layer.className == className) return &layer;
    return nullptr;
}

const CRuntimeClass* FindClassByType(std::string_view word) {
    // All base layers have an empty type word, so without this check an empty word would match the
    // first of them.
    if (word.empty()) return nullptr;
    for (const LayerSpec& layer : Layers())
        if (layer.typeWord == word) return FindKnownClass(layer.className);
    return nullptr;
}

std::vector<const CRuntimeClass*> ClassChain(const CRuntimeClass& runtimeClass) {
    std::vector<const CRuntimeClass*> chain;
    // Walks the base-class pointers up to but not including CObject, then reverses them, so a
    // class C derived from B derived from CObject gives [B, C]. The exporter's layer index counts
    // in this order.
    for (const CRuntimeClass* layer = &runtimeClass;
         layer != nullptr && layer != &CObject::classCObject; layer = layer->m_pBaseClass)
        chain.push_back(layer);
    std::reverse(chain.begin(), chain.end());
    return chain;
}

std::vector<std::string_view> AllowedKeys(const CRuntimeClass& runtimeClass) {
    // The type key comes first, then each layer's field keys with repeats kept ("every" appears
    // four times), then its child key. Classes without a table add nothing.
    std::vector<std::string_view> keys{kTypeKey};
    for (const CRuntimeClass* layerClass : ClassChain(runtimeClass)) {
        const LayerSpec* layer = FindLayer(layerClass->m_lpszClassName);
        if (layer == nullptr) continue;
        for (const FieldSpec& field : layer->fields) keys.push_back(field.key);
        if (!layer->childKey.empty()) keys.push_back(layer->childKey);
    }
    return keys;
}

}  // namespace schedule_text
