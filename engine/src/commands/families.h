#pragma once
// The command families: one line per family file (src/commands/<file>.cpp
// defines Register<Name>Commands(DispatchTable&)).
#define VESK_COMMAND_FAMILIES(FAMILY) \
    FAMILY(MessageBoxes)              \
    FAMILY(InputBoxes)                \
    FAMILY(Choosers)                  \
    FAMILY(Progress)                  \
    FAMILY(Windows)                   \
    FAMILY(WindowGeometry)            \
    FAMILY(Keyboard)                  \
    FAMILY(Mouse)                     \
    FAMILY(Files)                     \
    FAMILY(ReadBuffers)               \
    FAMILY(Directories)               \
    FAMILY(Drives)                    \
    FAMILY(IniFiles)                  \
    FAMILY(Registry)                  \
    FAMILY(Blocks)                    \
    FAMILY(Jumps)                     \
    FAMILY(Loops)                     \
    FAMILY(Logic)                     \
    FAMILY(Responses)                 \
    FAMILY(Delays)                    \
    FAMILY(ExitCode)                  \
    FAMILY(Variables)                 \
    FAMILY(Strings)                   \
    FAMILY(Arithmetic)                \
    FAMILY(Lists)                     \
    FAMILY(TraceLog)                  \
    FAMILY(Session)                   \
    FAMILY(Dates)                     \
    FAMILY(Printers)                  \
    FAMILY(Email)                     \
    FAMILY(Sql)                       \
    FAMILY(Ftp)                       \
    FAMILY(Downloads)                 \
    FAMILY(Sounds)                    \
    FAMILY(DesktopFacts)              \
    FAMILY(Programs)                  \
    FAMILY(SystemFacts)               \
    FAMILY(Dde)                       \
    FAMILY(Network)
