#pragma once
// Finding top-level windows by title: exactly, by a "*"/"?" pattern, or by a
// classic regular expression. Without a display nothing is found.
#include <functional>
#include <string>
#include <string_view>

#include "platform/display.h"
#include "platform/window_handle.h"

// Hands top-level windows, top of the stacking order first, to a visitor
// until it returns false (as platform::EnumTopLevelWindows does).
using TopLevelWindowSource =
    std::function<void(const std::function<bool(const platform::TopLevelWindow&)>&)>;

// The first window, top of the stacking order first, whose title is not
// empty, that is visible, that has no owner (unless `includeChildren`), and
// whose title equals `title` (case-sensitive) or, with `wildcards`, matches
// it through WildcardCompare.
HWND LookupWindowByTitle(const char* title, int includeChildren, int wildcards,
                         int regularExpressions);

// The first visible window without owner whose non-empty title matches the
// regular expression `pattern`.
HWND WildcardFindWindow(const char* pattern);
// The same among the windows `source` lists.
HWND WildcardFindWindowIn(const TopLevelWindowSource& source, const char* pattern);

// With `regularExpression`: the classic expression `pattern` matches
// somewhere in `text`. Otherwise the pattern mode, case-sensitive and
// without backtracking: "?" is any one character; "*" followed by c skips
// up to and including the first c; a final "*" takes the rest; an empty
// pattern never matches.
bool WildcardCompare(std::string_view text, std::string_view pattern, int regularExpression);

// A window's title as the lookups see it (at most 255 characters); empty for
// a window that does not exist.
std::string GetWindowTextA(HWND window);

// The first top-level window of any kind (hidden and owned ones too) whose
// whole title is exactly `title`.
HWND FindWindowByExactTitle(const std::string& title);
// The same among the windows `source` lists.
HWND FindWindowByExactTitleIn(const TopLevelWindowSource& source, const std::string& title);
