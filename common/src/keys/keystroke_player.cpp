/*
 * Plays parsed key actions through a keyboard object and a set of hooks for local time, pausing
 * and window activation. Play walks the actions in order and sends key and character actions to
 * the keyboard. Value and FormatDate actions read the hooked clock at play time and turn it into
 * text with ValueText or FormatDateText; TypeText then types that text one code point at a time,
 * with the key delay between characters. SystemKeystrokeHooks wires the hooks to the real clock,
 * to Pause, and to activating the window whose title matches exactly.
 */
#include "common/keystroke_player.h"

#include <algorithm>
#include <cstdint>

#include "common/send_keys.h"
#include "common/special_keys.h"
#include "common/utf8_decode.h"
#include "common/window_lookup.h"
#include "platform/display.h"

namespace {

std::tm LocalNow() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

// The format is the user's own text by design.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
std::size_t FormatTime(char* buffer, std::size_t size, const char* format, const std::tm& when) {
    return std::strftime(buffer, size, format, &when);
}
#pragma GCC diagnostic pop

std::string Strftime(const char* format, const std::tm& when) {
    char buffer[64];
    // 64 bytes hold the fixed formats used here. An output that would not fit comes back empty,
    // because strftime then returns 0.
    return std::string(buffer, FormatTime(buffer, sizeof buffer, format, when));
}

// Adds seconds to a broken-down local time.
std::tm AddSeconds(std::tm when, std::int64_t seconds) {
    // A tm_isdst of -1 lets mktime decide whether daylight saving applies at that moment, rather
    // than using the old flag. If localtime_r fails, the input is returned with only that flag
    // changed.
    when.tm_isdst = -1;
    std::time_t base = std::mktime(&when);
    std::time_t moved = static_cast<std::time_t>(static_cast<std::int64_t>(base) + seconds);
    std::tm out{};
    if (!localtime_r(&moved, &out)) return when;
    return out;
}

// Adds whole days, keeping the time of day across daylight-saving changes.
std::tm AddDays(std::tm when, std::int32_t days) {
    // Beyond a few million years localtime cannot answer; stop there.
    days = std::clamp(days, -1'000'000'000 / 366, 1'000'000'000 / 366);
    // The clamp bound 1'000'000'000 / 366 is 2,732,240 days either way. mktime then normalises the
    // overflowing day, so 31 January plus 1 becomes 1 February with the clock time kept.
    when.tm_mday += days;
    when.tm_isdst = -1;
    std::tm copy = when;
    // If mktime fails, the un-normalised time is returned.
    if (std::mktime(&copy) == static_cast<std::time_t>(-1)) return when;
    return copy;
}

std::int64_t Wrapped(std::int64_t value, std::int64_t limit) {
    // Wraps only upward: hour 23 with offset 3 gives 26 % 24 = 2, but hour 2 with offset -5 gives
    // -3.
    return value >= limit ? value % limit : value;
}

}  // namespace

KeystrokeHooks SystemKeystrokeHooks() {
    return {LocalNow, [](unsigned int ms) { Pause(ms); },
            [](const std::string& title) {
                HWND window = FindWindowByExactTitle(title);
                if (window != kNoWindow) platform::ActivateWindow(window);
            }};
}

std::string ValueText(const KeyAction& action, const std::tm& now) {
    // Widened to 64 bits, so sums such as tm_year + 1900 + n cannot overflow for any 32-bit
    // offset.
    const std::int64_t n = action.number;
    switch (action.code) {
        case kKeyDate:
            // Date moves by whole days and time by seconds. Day, month and year just add the
            // offset with no carry, so day 30 with {day 5} types 35.
            return Strftime("%m/%d/%y", AddDays(now, action.number));
        case kKeyTime:
            return Strftime("%H:%M:%S", AddSeconds(now, n));
        case kKeyDay:
            return std::to_string(now.tm_mday + n);
        case kKeyMonth:
            return std::to_string(now.tm_mon + 1 + n);
        case kKeyYear:
            return std::to_string(now.tm_year + 1900 + n);
        case kKeyHour:
            return std::to_string(Wrapped(now.tm_hour + n, 24));
        case kKeyMinute:
            return std::to_string(Wrapped(now.tm_min + n, 60));
        case kKeySecond:
            return std::to_string(Wrapped(now.tm_sec + n, 60));
        default:
            return {};
    }
}

std::string FormatDateText(const std::string& format, const std::tm& now) {
    if (format.empty()) return {};
    // strftime answers 0 both for "too long" and for an empty result; grow
    // the buffer a few times, then give up rather than type what is in it.
    for (std::size_t size = format.size() + 256; size <= 64 * 1024; size *= 4) {
        std::string buffer(size, '\0');
        std::size_t length = FormatTime(buffer.data(), buffer.size(), format.c_str(), now);
        if (length > 0) return buffer.substr(0, length);
    }
    return {};
}

void KeystrokePlayer::Play(const std::vector<KeyAction>& actions) {
    using Kind = KeyAction::Kind;
    // Each Key repetition is a press then a release, and a failed press stops that action's
    // remaining repetitions, as a failed character does for Character. Zero or negative counts
    // send nothing. Modifier actions rely on the parser pairing each down with an up.
    for (const KeyAction& action : actions) {
        switch (action.kind) {
            case Kind::ModifierDown:
                m_keyboard.SendVirtualKey(action.code, true);
                break;
            case Kind::ModifierUp:
                m_keyboard.SendVirtualKey(action.code, false);
                break;
            case Kind::Key:
                for (std::int32_t i = 0; i < action.number; ++i) {
                    if (!m_keyboard.SendVirtualKey(action.code, true)) break;
                    m_keyboard.SendVirtualKey(action.code, false);
                }
                break;
            case Kind::Character:
                for (std::int32_t i = 0; i < action.number; ++i)
                    if (!m_keyboard.TypeCharacter(action.character)) break;
                break;
            case Kind::Pause:
                // The parser never produces a negative pause, so the cast keeps the value.
                m_hooks.pause(static_cast<unsigned int>(action.number));
                break;
            case Kind::Value:
                TypeText(ValueText(action, m_hooks.localTime()));
                break;
            case Kind::FormatDate:
                TypeText(FormatDateText(action.text, m_hooks.localTime()));
                break;
            case Kind::Activate:
                m_hooks.activate(action.text);
                break;
        }
    }
}

// Produced text is typed character by character as it stands: a "+" or "%"
// in it is that character, never a modifier.
void KeystrokePlayer::TypeText(const std::string& text) {
    const std::u32string characters = DecodeCodePoints(text);
    for (std::size_t i = 0; i < characters.size(); ++i) {
        // The delay falls only between characters, never before the first.
        if (i > 0 && m_keyDelay > 0) m_hooks.pause(m_keyDelay);
        m_keyboard.TypeCharacter(characters[i]);
    }
}
