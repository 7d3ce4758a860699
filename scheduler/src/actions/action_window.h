#pragma once
// How the window actions find a window by title: with wildcards, the first
// top-level window without owner whose title matches the "*"/"?" pattern;
// else (or when none matches) the first top-level window whose whole title
// is the text. Hidden windows count, so that a hidden window can be shown
// again and a wait sees a window that exists.
#include <string>

#include "platform/window_handle.h"

HWND FindActionWindow(const std::string& title, bool wildcards);
