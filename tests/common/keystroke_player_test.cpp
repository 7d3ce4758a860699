// Playing parsed keystrokes through a recording keyboard with a fixed clock.
#include "common/keystroke_player.h"

#include <gtest/gtest.h>

#include "common/keystroke_parser.h"
#include "common/utf8.h"

namespace {

// Records every call in order. log gets "v" plus the key code for a press and "^" plus the code
// for a release, and each typed character followed by a space. typed keeps only the characters, as
// UTF-8.
class RecordingKeyboard : public platform::Keyboard {
  public:
    bool Available() override { return true; }
    bool SendVirtualKey(std::uint8_t vk, bool down) override {
        log += (down ? "v" : "^") + std::to_string(vk) + " ";
        return true;
    }
    bool TypeCharacter(char32_t ch) override {
        AppendUtf8(typed, ch);
        AppendUtf8(log, ch);
        log += ' ';
        return true;
    }
    // Every lock key reads as off.
    bool IsLockOn(std::uint8_t) override { return false; }
    void Flush() override {}
    std::string log;
    std::string typed;
};

// Builds a local calendar time. tm_year counts from 1900 and tm_mon from 0, so At(2026, 12, 31,
// ...) stores 126 and 11. mktime, given tm_isdst -1, decides daylight saving itself and fills in
// the weekday and day of year.
std::tm At(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    std::mktime(&t);
    return t;
}

struct Played {
    std::string typed;
    std::string log;
    std::vector<unsigned> pauses;
    std::vector<std::string> activated;
};

// Parses the text and plays each unit's actions on one player. Its hooks stand in for the system:
// the clock always returns now, pauses are recorded instead of slept, and window activations are
// recorded by title.
Played Play(const std::string& text, const std::tm& now, unsigned keyDelay = 0) {
    RecordingKeyboard keyboard;
    Played played;
    KeystrokeHooks hooks{[&] { return now; }, [&](unsigned ms) { played.pauses.push_back(ms); },
                         [&](const std::string& title) { played.activated.push_back(title); }};
    KeystrokePlayer player(keyboard, keyDelay, hooks);
    for (const KeystrokeUnit& unit : ParseKeystrokes(text)) player.Play(unit.actions);
    played.typed = keyboard.typed;
    played.log = keyboard.log;
    return played;
}

struct DateCase {
    const char* text;
    std::tm now;
    const char* typed;
};

class DatesAndTimes : public ::testing::TestWithParam<DateCase> {};

TEST_P(DatesAndTimes, TypeTheirText) {
    EXPECT_EQ(Play(GetParam().text, GetParam().now).typed, GetParam().typed) << GetParam().text;
}

// Offsets carry across fields: {date 1} on 12/31/26 rolls into the next year, and {date -31} from
// March 1 goes back through February's 28 days to January 29. {hour 5} at 21 wraps to 2, {minute
// 70} at minute 0 wraps to 10, while {day 40} on the 1st is simply 41.
INSTANTIATE_TEST_SUITE_P(
    Clock, DatesAndTimes,
    ::testing::Values(DateCase{"{date}", At(2026, 12, 31, 9, 5, 7), "12/31/26"},
                      DateCase{"{date 1}", At(2026, 12, 31, 9, 5, 7), "01/01/27"},
                      DateCase{"{date -31}", At(2026, 3, 1, 9, 5, 7), "01/29/26"},
                      DateCase{"{time}", At(2026, 1, 1, 9, 5, 7), "09:05:07"},
                      DateCase{"{time 60}", At(2026, 1, 1, 23, 59, 30), "00:00:30"},
                      DateCase{"{hour 5}", At(2026, 1, 1, 21, 0, 0), "2"},
                      DateCase{"{hour}", At(2026, 1, 1, 21, 0, 0), "21"},
                      DateCase{"{minute 70}", At(2026, 1, 1, 21, 0, 0), "10"},
                      DateCase{"{second 1}", At(2026, 1, 1, 21, 0, 59), "0"},
                      DateCase{"{day 40}", At(2026, 1, 1, 0, 0, 0), "41"},
                      DateCase{"{month}{year -1}", At(2026, 7, 1, 0, 0, 0), "72025"},
                      DateCase{"{fdate \"%Y-%m-%d\"}", At(2026, 7, 4, 0, 0, 0), "2026-07-04"},
                      // produced text is typed as it stands
                      DateCase{"{fdate \"+%H%%^~(\"}", At(2026, 7, 4, 13, 0, 0), "+13%^~("},
                      // no quotes: the text is the format; nothing cut from it
                      DateCase{"{fdate %d}{fdate}{fdate \"}", At(2026, 7, 4, 13, 0, 0), "04\""},
                      DateCase{"{day 2147483647}", At(2026, 7, 4, 0, 0, 0), "2147483651"},
                      DateCase{"{date 2147483647}{hour -2147483647}", At(2026, 7, 4, 0, 0, 0),
                               "02/16/07-2147483647"}));

// Each produced character, the plus included, reaches TypeCharacter one by one, and %% in the
// format yields a single percent sign.
TEST(KeystrokePlayer, ProducedTextIsNeverReadAsModifiers) {
    Played played = Play("{fdate \"+a%%b\"}", At(2026, 7, 4, 13, 0, 0));
    EXPECT_EQ(played.log, "+ a % b ");
}

TEST(KeystrokePlayer, AFormatWithAHugeResultTypesNothing) {
    std::string format = "{fdate \"";
    for (int i = 0; i < 40'000; ++i) format += "%c";
    format += "\"}";
    // The test expects none of the result typed, not a cut-off part of it.
    EXPECT_EQ(Play(format, At(2026, 7, 4, 13, 0, 0)).typed, "");
}

TEST(KeystrokePlayer, WaitsTheKeyDelayBetweenProducedCharacters) {
    // The delay falls only between the two characters of "13", so there is one pause of 7 and none
    // after the last.
    Played played = Play("{hour}", At(2026, 7, 4, 13, 0, 0), 7);
    EXPECT_EQ(played.typed, "13");
    EXPECT_EQ(played.pauses, (std::vector<unsigned>{7}));
}

TEST(KeystrokePlayer, SendsKeysModifiersPausesAndActivations) {
    Played played =
        Play("^(ac){tab 2}{delay 500}{activate \"Editor\"}{a 3}~", At(2026, 7, 4, 13, 0, 0));
    // Traced: ^(ac) holds key 17 around a and c, {tab 2} presses key 9 twice, {a 3} types a three
    // times and ~ presses key 13; {delay 500} is the only pause because the key delay is 0.
    EXPECT_EQ(played.log, "v17 a c ^17 v9 ^9 v9 ^9 a a a v13 ^13 ");
    EXPECT_EQ(played.pauses, (std::vector<unsigned>{500}));
    EXPECT_EQ(played.activated, (std::vector<std::string>{"Editor"}));
}

}  // namespace
