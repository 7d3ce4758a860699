// Dates and times come from macro texts and variables. A text the parsers
// take holds a real calendar day and clock time, and reads back the same
// when written in a form they accept.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "commands/date_text.h"

namespace {

void CheckTime(const ClockTime& time) {
    if (time.hour < 0 || time.hour > 23 || time.minute < 0 || time.minute > 59 || time.second < 0 ||
        time.second > 59)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (const auto time = ParseTimeText(text)) CheckTime(*time);
    const auto when = ParseDateText(text);
    if (!when) return 0;
    CheckTime(when->time);
    const std::tm local = LocalTimeOf(*when);
    const auto again = ParseDateText(FormatTime(local, "%m/%d/%Y %H:%M:%S"));
    if (!again || again->date != when->date) std::abort();
    (void)LocalTimeOf(*when, -1);
    return 0;
}
