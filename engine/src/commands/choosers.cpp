// The choosers (list entry, date and time, printer, drive letter,
// directory, file) and Dump, the list of variables. A chooser stores what
// was taken and answers TRUE on OK; on Cancel it stores nothing and answers
// FALSE. Either way the button is the last response.
#include <algorithm>
#include <cstdio>
#include <ctime>

#include "commands/file_support.h"
#include "common/drive_info.h"
#include "common/printers.h"
#include "common/text_case.h"
#include "engine/dialog_host.h"
#include "engine/option_words.h"
#include "platform/paths.h"

namespace {

// Records the answer; true when the person chose OK.
bool Answered(CommandContext& ctx, int response) {
    ctx.macro.SetLastResponse(response);
    return response == kIdOk;
}

// The entry at a chosen row; null when the row is not one of them.
template <typename Entry>
const Entry* At(const std::vector<Entry>& entries, int row) {
    return row >= 0 && static_cast<std::size_t>(row) < entries.size()
               ? &entries[static_cast<std::size_t>(row)]
               : nullptr;
}

int ChooseFromList(CommandContext& ctx) {
    const std::vector<std::string>& items = COVEngine::GetList();
    int chosen = -1;
    if (!Answered(ctx, GetDialogHost().ChooseFromList(ctx.Param(1), ctx.macro.GetCaption(), items,
                                                      chosen)))
        return 0;
    const std::string* item = At(items, chosen);
    if (!item) return 0;
    StoreResult(ctx, 2, EqualsNoCase(ctx.Word(3), ovword::kIndex) ? std::to_string(chosen) : *item);
    return 1;
}

DialogDateTime Now() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
            local.tm_hour,        local.tm_min,     local.tm_sec};
}

// "MM/DD/YY" for the date, "HH:MM:SS" for the time.
std::string Format(const DialogDateTime& moment, bool date) {
    char text[64];
    if (date)
        std::snprintf(text, sizeof text, "%02d/%02d/%02d", moment.month, moment.day,
                      moment.year % 100);
    else
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", moment.hour, moment.minute,
                      moment.second);
    return text;
}

int ChooseDateTime(CommandContext& ctx) {
    const std::string what = ctx.Word(2);
    const DateTimeParts parts = EqualsNoCase(what, ovword::kDateOnly) ? DateTimeParts::kDateOnly
                                : EqualsNoCase(what, ovword::kTimeOnly)
                                    ? DateTimeParts::kTimeOnly
                                    : DateTimeParts::kDateAndTime;
    DialogDateTime chosen = Now();
    if (!Answered(ctx, GetDialogHost().ChooseDateTime(ctx.Param(1), ctx.macro.GetCaption(), parts,
                                                      chosen)))
        return 0;
    if (parts != DateTimeParts::kTimeOnly)
        COVEngine::SaveVariable(ovvar::kInputDate, Format(chosen, true));
    if (parts != DateTimeParts::kDateOnly)
        COVEngine::SaveVariable(ovvar::kInputTime, Format(chosen, false));
    return 1;
}

int ChoosePrinter(CommandContext& ctx) {
    const PrinterList printers = ReadPrinters();
    const auto found =
        std::find(printers.names.begin(), printers.names.end(), printers.defaultName);
    const int preselected =
        found == printers.names.end() ? -1 : static_cast<int>(found - printers.names.begin());
    int chosen = preselected;
    if (!Answered(ctx, GetDialogHost().ChoosePrinter(ctx.Param(1), ctx.macro.GetCaption(),
                                                     printers.names, preselected, chosen)))
        return 0;
    const std::string* printer = At(printers.names, chosen);
    if (!printer) return 0;
    StoreResult(ctx, 2, *printer);
    return 1;
}

// One row a letter, A to Z: its drive type, or "(no connection)".
std::vector<DriveRow> DriveRows() {
    std::vector<DriveRow> rows;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        std::string type = GetDriveTypeText(letter);
        if (type == ovword::kDriveNoRoot) type = "(no connection)";
        rows.push_back({std::string(1, letter) + ":", type});
    }
    return rows;
}

int ChooseDriveLetter(CommandContext& ctx) {
    const std::vector<DriveRow> rows = DriveRows();
    int chosen = -1;
    if (!Answered(ctx,
                  GetDialogHost().ChooseDrive(ctx.Param(1), ctx.macro.GetCaption(), rows, chosen)))
        return 0;
    const DriveRow* row = At(rows, chosen);
    if (!row) return 0;
    StoreResult(ctx, 2, row->drive);
    return 1;
}

int ChooseDirectory(CommandContext& ctx) {
    std::string chosen;
    if (!Answered(ctx, GetDialogHost().ChooseDirectory(platform::CurrentDirectory(), chosen)))
        return 0;
    StoreResult(ctx, 1, chosen);
    return 1;
}

// The directory may be written with a mapped drive letter; an unmapped
// letter starts the dialog in the current directory.
int ChooseFile(CommandContext& ctx) {
    const std::string directory = PathParam(ctx, 1).value_or(platform::CurrentDirectory());
    std::string chosen;
    if (!Answered(ctx, GetDialogHost().ChooseFile(directory, ctx.Param(2), chosen))) return 0;
    StoreResult(ctx, 3, chosen);
    return 1;
}

// The macro's own variables first, then the built-in ones.
int Dump(CommandContext&) {
    std::vector<VariableRow> rows;
    for (const auto& [name, value] : COVEngine::Variables()) rows.push_back({name, value});
    for (const auto& [name, value] : COVEngine::GlobalVariables()) rows.push_back({name, value});
    GetDialogHost().ShowVariables(rows);
    return 1;
}

}  // namespace

void RegisterChoosersCommands(DispatchTable& table) {
    table.Register(kCmdChooseFromList, ChooseFromList);
    table.Register(kCmdChooseDateTime, ChooseDateTime);
    table.Register(kCmdChoosePrinter, ChoosePrinter);
    table.Register(kCmdChooseDriveLetter, ChooseDriveLetter);
    table.Register(kCmdChooseDirectory, ChooseDirectory);
    table.Register(kCmdChooseFile, ChooseFile);
    table.Register(kCmdDump, Dump);
}
