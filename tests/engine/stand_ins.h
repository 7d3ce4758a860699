#pragma once
// Stand-ins for the variable and trace commands (PutVar, Increment, TraceOn,
// TraceOff) while their family is not built: installed only for ids that
// have no handler of their own, so the real commands take over once built.
void InstallStandInCommandsIfMissing();
