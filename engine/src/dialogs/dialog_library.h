#pragma once
// The window-system dialogs, loaded on demand. A macro run that shows no
// dialog never loads the toolkit: the library is loaded the first time a
// dialog is shown, and only when a display can be reached.
#include "engine/dialog_host.h"

// The loaded host; loads the library on the first call. Null without a
// display or when the library cannot be loaded (logged once).
IDialogHost* LoadDialogLibrary();
// The host loaded so far, or null: never loads anything.
IDialogHost* LoadedDialogLibrary();
// A display that the environment names and that answers.
bool DisplayReachable();
