#pragma once
// The task of `tidewatch FILE --add ...` as the text of one task table, so it
// is checked and built as a task of a schedule file is.
#include <string>

#include "options.h"
#include "scheduler/archive/date_time.h"

namespace tidewatch {

// False with the reason for options that make no task; `now` places the
// first run of --daily.
bool AddedTaskText(const AddRequest& add, const COleDateTime& now, std::string& text,
                   std::string& error);

}  // namespace tidewatch
