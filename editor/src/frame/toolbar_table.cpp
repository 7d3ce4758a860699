/*
 * Holds two static tables built on first use: every add-command id with its macro command name,
 * and the seven toolbar specs whose command lists refer to those ids. AddCommandName maps an id
 * back to its name by scanning the first table.
 */
#include "frame/toolbar_table.h"

const std::vector<AddCommandEntry>& AddCommandEntries() {
    // Ids are not contiguous (32799 jumps to 32804), so names are found by search rather than by
    // offset; every id listed here appears on one of the toolbars below.
    static const std::vector<AddCommandEntry> entries = {
        {32785, "If"},
        {32786, "Beep"},
        {32787, "PlaySound"},
        {32788, "SendKeys"},
        {32789, "DdeCommand"},
        {32790, "DdeScript"},
        {32791, "MinimizeWindow"},
        {32792, "MaximizeWindow"},
        {32793, "NormalizeWindow"},
        {32794, "CloseWindow"},
        {32795, "ActivateWindow"},
        {32796, "Delay"},
        {32797, "MessageBox"},
        {32798, "MessageBoxOkCancel"},
        {32799, "RunProgram"},
        {32804, "InputBox"},
        {32805, "Goto"},
        {32806, "Logout"},
        {32807, "SetDirectory"},
        {32808, "SetCaption"},
        {32809, "Repeat"},
        {32810, "QuitProgram"},
        {32811, "RunMacro"},
        {32812, "PowerOff"},
        {32815, "For"},
        {32816, "While"},
        {32818, "WriteToFile"},
        {32819, "LogError"},
        {32820, "OnError"},
        {32823, "ExitMacro"},
        {32824, "FileExist"},
        {32825, "RebootSystem"},
        {32826, "ShutdownSystem"},
        {32827, "Label"},
        {32828, "SendEnvironment"},
        {32831, "WindowActive"},
        {32832, "FindWindow"},
        {32833, "LessThan"},
        {32834, "MoreThan"},
        {32835, "LogSystem"},
        {32836, "LogToFile"},
        {32837, "SendInputToWindow"},
        {32838, "SendInput"},
        {32839, "SendKeysToWindow"},
        {32840, "SendNow"},
        {32860, "DownloadFile"},
        {32864, "Ping"},
        {32865, "InternetDial"},
        {32866, "InternetHangup"},
        {32867, "OpenWebPage"},
        {32868, "Equals"},
    };
    return entries;
}

const char* AddCommandName(int id) {
    // Linear scan over the table; the first matching id wins.
    for (const AddCommandEntry& entry : AddCommandEntries())
        if (entry.id == id) return entry.name;
    // kIdSendEmailWizard is not in the table, so it yields null here.
    return nullptr;
}

const std::array<ToolbarSpec, kToolbarCount>& Toolbars() {
    // Main has an empty list because its buttons are not add commands; only Main is shown on first
    // run, and Internet is the only bar with shownLater false.
    static const std::array<ToolbarSpec, kToolbarCount> toolbars = {{
        {"Main      ", kMainToolbarId, true, true, {}},
        {"Conditions",
         801,
         false,
         true,
         {32785, 32816, 32815, 32809, 32805, 32827, 32820, 32823, 32833, 32834, 32868, 32824, 32831,
          32832}},
        {"Basic     ",
         802,
         false,
         true,
         {32786, 32787, 32796, 32797, 32798, 32804, 32808, 32799, 32811, 32818, 32819, 32836,
          32807}},
        {"Advanced  ", 803, false, true, {32789, 32790, 32828, 32835, 32810}},
        {"Windows   ",
         804,
         false,
         true,
         {32795, 32791, 32792, 32793, 32794, 32788, 32839, 32838, 32837, 32840}},
        {"System    ", 805, false, true, {32806, 32812, 32825, 32826}},
        {"Internet  ", 806, false, false, {32860, 32864, 32865, 32866, 32867, kIdSendEmailWizard}},
    }};
    return toolbars;
}
