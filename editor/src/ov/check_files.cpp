/*
 * Reads each macro file and runs CheckMacroText on its text. Issues go to standard output as
 * file:line: message, and read failures go to standard error. An unreadable file is skipped while
 * the rest are still checked, and the result keeps the worst outcome.
 */
#include "check_files.h"

#include <cstdio>

#include "engine/macro_check.h"
#include "platform/atomic_file.h"

int CheckMacroFiles(const std::vector<std::string>& files) {
    // An empty file list returns the unreadable-file code.
    if (files.empty()) {
        std::fputs("ov: --check needs at least one macro file\n", stderr);
        return kCheckUnreadableFile;
    }
    int result = kCheckClean;
    for (const std::string& file : files) {
        std::string text;
        if (const int error = platform::ReadWholeFile(file, text); error != 0) {
            std::fprintf(stderr, "%s: %s\n", file.c_str(),
                         platform::DescribeFileError(error).c_str());
            result = kCheckUnreadableFile;
            continue;
        }
        const std::vector<MacroCheckIssue> issues = CheckMacroText(text);
        for (const MacroCheckIssue& issue : issues)
            std::printf("%s:%d: %s\n", file.c_str(), issue.line, issue.message.c_str());
        // Found-errors replaces only a clean result, so an earlier unreadable file keeps its
        // higher code.
        if (!issues.empty() && result == kCheckClean) result = kCheckFoundErrors;
    }
    // Flushed so that every issue is written out before the caller exits.
    std::fflush(stdout);
    return result;
}
