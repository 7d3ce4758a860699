/*
 * Prints a scheduler's tasks either as a fixed-width table through printf, or as a TOML document
 * built with toml++ that is written out as TOML or converted to JSON. Both paths walk GetTasks()
 * in the order it yields and read the same task accessors. The structured form also carries the
 * last run time, formatted with kRunTimeFormat, which the table leaves out.
 */
#include "list_formats.h"

#include <toml++/toml.h>

#include <cstdio>
#include <iostream>

namespace tidewatch {
namespace {

// Columns are padded to fixed widths but never cut, so a longer value pushes the later columns of
// that row to the right.
void PrintTable(const CScheduler& scheduler) {
    std::printf("%-5s %-8s %-10s %-22s %-24s %s\n", "ID", "Enabled", "Frequency", "Next run",
                "Last result", "Description");
    for (const auto& [id, task] : scheduler.GetTasks()) {
        std::printf("%-5d %-8s %-10s %-22s %-24s %s\n", id, task->IsEnabled() ? "yes" : "no",
                    task->GetFrequencyAsString().c_str(), task->GetNextRunTimeAsString().c_str(),
                    task->GetLastResultAsString().c_str(), task->GetDescription().c_str());
    }
}

toml::table Listing(const CScheduler& scheduler) {
    toml::array tasks;
    for (const auto& [id, task] : scheduler.GetTasks()) {
        toml::table entry;
        // The id is widened to a 64-bit integer, the integer type TOML values hold.
        entry.insert("id", static_cast<std::int64_t>(id));
        entry.insert("enabled", task->IsEnabled() != 0);
        entry.insert("frequency", task->GetFrequencyAsString());
        entry.insert("next_run", task->GetNextRunTimeAsString());
        entry.insert("last_run", task->GetLastRuntime().Format(kRunTimeFormat));
        entry.insert("last_result", task->GetLastResultAsString());
        entry.insert("description", task->GetDescription());
        tasks.push_back(std::move(entry));
    }
    toml::table listing;
    // Every entry goes into one array under the key "task".
    listing.insert("task", std::move(tasks));
    return listing;
}

}  // namespace

void PrintTaskList(const CScheduler& scheduler, ListFormat format) {
    // The table never goes through toml++; only the TOML and JSON forms share Listing.
    if (format == ListFormat::table) return PrintTable(scheduler);
    const toml::table listing = Listing(scheduler);
    if (format == ListFormat::json)
        std::cout << toml::json_formatter(listing) << '\n';
    else
        std::cout << listing << '\n';
    // Flushed here so the listing is written out in full when output goes to a pipe.
    std::cout.flush();
}

}  // namespace tidewatch
