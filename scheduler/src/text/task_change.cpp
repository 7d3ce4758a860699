// One setting of a task changed from the shell: the task as text, the key
// set there, and the task built again from the text, so a setting is checked
// as strictly as in a schedule file.
#include <toml++/toml.h>

#include <charconv>

#include "schedule_exporter.h"
#include "schedule_source.h"
#include "scheduler/archive/archive.h"
#include "scheduler/tasks/task.h"
#include "scheduler/text/schedule_toml.h"

namespace schedule_text {
namespace {

constexpr std::string_view kSetName = "--set";

// The value as TOML ("true", "10", "2027-01-01T08:00:00", "['a']"), else the
// text itself.
toml::node_view<toml::node> Parsed(std::string_view text, toml::table& holder) {
    try {
        holder = toml::parse("value = " + std::string(text));
    } catch (const toml::parse_error&) {
        holder = toml::table();
        holder.insert("value", std::string(text));
    }
    return holder["value"];
}

// The message without the place: a place in generated text means nothing.
std::string WithoutPlace(const std::string& error) {
    const std::string prefix = std::string(kSetName) + ":";
    if (error.rfind(prefix, 0) != 0) return error;
    const std::size_t end = error.find(": ", prefix.size());
    return end == std::string::npos ? error : error.substr(end + 2);
}

// The table or list element named by `part` under `node`, made when a table
// lacks it.
toml::node* Step(toml::node& node, std::string_view part) {
    if (toml::array* list = node.as_array()) {
        std::size_t index = 0;
        const auto [end, code] = std::from_chars(part.data(), part.data() + part.size(), index);
        return code == std::errc() && end == part.data() + part.size() ? list->get(index) : nullptr;
    }
    toml::table* table = node.as_table();
    if (table == nullptr) return nullptr;
    toml::node* child = table->get(part);
    return child != nullptr ? child : &table->insert(part, toml::table()).first->second;
}

bool Assign(toml::table& root, std::string_view key, toml::node& value, std::string& error) {
    toml::node* node = &root;
    for (std::size_t dot = key.find('.'); dot != std::string_view::npos; dot = key.find('.')) {
        const std::string_view part = key.substr(0, dot);
        node = Step(*node, part);
        if (node == nullptr) {
            error = "no \"" + std::string(part) + "\" to set a key in";
            return false;
        }
        key.remove_prefix(dot + 1);
    }
    toml::table* table = node->as_table();
    if (key.empty() || table == nullptr) {
        error = "no key given";
        return false;
    }
    table->insert_or_assign(key, std::move(value));
    return true;
}

}  // namespace

std::unique_ptr<CTask> ChangeTask(const CTask& task, std::string_view setting, std::string& error) {
    const std::size_t equals = setting.find('=');
    if (equals == std::string_view::npos) {
        error = "a setting is key=value, like description=Backup or trigger.every=10m";
        return nullptr;
    }
    const std::string_view key = setting.substr(0, equals);
    if (key == "id") {
        error = "the id of a task stays; --remove it and --add another";
        return nullptr;
    }
    ScheduleExporter exporter;
    WriteArchiveObject(task, &exporter);
    toml::table root = exporter.Root();
    toml::table holder;
    toml::node_view<toml::node> value = Parsed(setting.substr(equals + 1), holder);
    if (!Assign(root, key, *value.node(), error)) return nullptr;
    ScheduleSource source(root, std::string(kSetName));
    std::string reason;
    std::unique_ptr<CObject> changed = LoadArchiveObject(source, CTask::classCTask, reason);
    if (!changed) {
        error = WithoutPlace(reason);
        return nullptr;
    }
    return std::unique_ptr<CTask>(static_cast<CTask*>(changed.release()));
}

}  // namespace schedule_text
