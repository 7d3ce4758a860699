#pragma once
// The command line of veskmsg's display mode:
//   veskmsg FILE [/timeout:N] [/delete]
// FILE holds the message (UTF-8); N is how many seconds the window stays
// (0, the default: until it is closed); /delete removes FILE once it has
// been read, so that whoever wrote it need not wait to clean up. Options
// are read without regard to case.
#include <optional>
#include <string>
#include <vector>

struct DisplayOptions {
    std::string file;
    int timeoutSeconds = 0;
    bool deleteFile = false;
};

// Longer than any message should stay unattended: a day.
inline constexpr int kMaxDisplaySeconds = 24 * 60 * 60;

// Nothing, with the reason in `error`, for a command line that is not one.
std::optional<DisplayOptions> ParseDisplayOptions(const std::vector<std::string>& arguments,
                                                  std::string& error);
