/*
 * Turns send-keys text into lists of key actions, one list per unit, without touching the
 * keyboard. ParseKeystrokes calls ParseKeystrokeUnit again and again with a shared position until
 * a unit ends with a result other than kUnitSent. Each unit starts with any run of modifier
 * characters and opening parentheses, then one simple unit: a character, "~", ")" or a braced
 * name, which ParseBraces and ParseNamedKey turn into actions. Every ModifierDown a unit emits is
 * matched by a ModifierUp before that unit returns, so each unit can be played on its own.
 */
#include "common/keystroke_parser.h"

#include <algorithm>
#include <climits>

#include "common/special_keys.h"
#include "common/utf8_decode.h"
#include "platform/virtual_keys.h"

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

std::string_view Unquote(std::string_view s) {
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
    return s;
}

// C atoi, but a number beyond the int range stops at its limit.
std::int32_t SaturatingAtoi(std::string_view s) {
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    long long value = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        value = value * 10 + (s[i] - '0');
        if (value > INT_MAX) {
            value = static_cast<long long>(INT_MAX) + 1;
            break;
        }
    }
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    return static_cast<std::int32_t>(value);
}

bool StartsNumber(std::string_view s) {
    // A bare sign counts as a number, so "{tab -}" takes the numeric path with number 0 and adds
    // nothing.
    return !s.empty() && ((s[0] >= '0' && s[0] <= '9') || s[0] == '-' || s[0] == '+');
}

KeyAction Make(KeyAction::Kind kind, std::uint8_t code = 0, std::int32_t number = 0) {
    KeyAction a;
    a.kind = kind;
    a.code = code;
    a.number = number;
    return a;
}

KeyAction TypeCharacter(char32_t ch, std::int32_t times) {
    KeyAction a = Make(KeyAction::Kind::Character, 0, times);
    a.character = ch;
    return a;
}

// {name} or {name argument}, the braces' contents given.
void ParseNamedKey(std::string_view inner, std::vector<KeyAction>& out) {
    // The name ends at the first blank, and the rest, less its leading blanks, is the argument. A
    // missing or non-numeric argument means one repetition and number 0. For example, "tab 3"
    // gives Key tab three times, "x 4" (no such name) types "x" four times, "delay" alone pauses
    // for 1, and "tab 0" or "tab -2" add nothing.
    std::size_t blank = 0;
    while (blank < inner.size() && !IsBlank(inner[blank])) ++blank;
    const std::string_view name = inner.substr(0, blank);
    std::string_view argument = inner.substr(blank);
    while (!argument.empty() && IsBlank(argument.front())) argument.remove_prefix(1);
    const bool hasNumber = StartsNumber(argument);
    const std::int32_t number = hasNumber ? SaturatingAtoi(argument) : 0;
    const std::int32_t times = hasNumber ? number : 1;

    const SENDKEYINFO* key = FindSpecialKey(name);
    if (!key) {
        // An unknown name types its first character.
        if (name.empty() || times <= 0) return;
        std::size_t pos = 0;
        out.push_back(TypeCharacter(NextCodePoint(name, pos), times));
        return;
    }
    switch (key->nKeyCode) {
        case kKeyDelay:
            out.push_back(Make(KeyAction::Kind::Pause, 0, hasNumber ? std::max(number, 0) : 1));
            return;
        case kKeyDate:
        case kKeyTime:
        case kKeyDay:
        case kKeyMonth:
        case kKeyYear:
        case kKeyHour:
        case kKeyMinute:
        case kKeySecond: {
            // Date and time names keep the raw offset and whether one was given; their text is
            // produced only when the action is played.
            KeyAction a = Make(KeyAction::Kind::Value, key->nKeyCode, number);
            a.hasNumber = hasNumber;
            out.push_back(a);
            return;
        }
        case kKeyActivate:
        case kKeyFormatDate: {
            KeyAction a = Make(key->nKeyCode == kKeyActivate ? KeyAction::Kind::Activate
                                                             : KeyAction::Kind::FormatDate);
            // Quotes come off only when both ends are '"' after the blanks are trimmed, so
            // {activate "window title"} yields the title without quotes, and an unquoted argument
            // is kept whole, inner blanks included.
            a.text = std::string(Unquote(TrimBlanks(argument)));
            out.push_back(a);
            return;
        }
        default:
            if (times > 0) out.push_back(Make(KeyAction::Kind::Key, key->nKeyCode, times));
            return;
    }
}

int ParseBraces(std::string_view text, std::size_t& pos, std::vector<KeyAction>& out) {
    // On entry pos indexes the '{', so start is the first character inside the braces.
    const std::size_t start = pos + 1;
    // Exactly one character between the braces is that character, whatever
    // it is: "{+}", "{{}", "{}}".
    if (start < text.size()) {
        std::size_t after = start;
        const char32_t ch = NextCodePoint(text, after);
        // "{+}" and "{}}" take this path; "{tab}" does not, because its second character is not
        // '}'.
        if (after < text.size() && text[after] == '}') {
            out.push_back(TypeCharacter(ch, 1));
            pos = after + 1;
            return kUnitSent;
        }
    }
    // Otherwise the contents run to the first '}', so a name can never contain '}'. "{}" yields an
    // empty name, which adds no action.
    const std::size_t close = text.find('}', start);
    if (close == std::string_view::npos) {
        // An unclosed brace consumes the rest of the text, so no later unit is parsed.
        pos = text.size();
        return kUnitMissingBrace;
    }
    ParseNamedKey(text.substr(start, close - start), out);
    pos = close + 1;
    return kUnitSent;
}

// A unit that holds no other unit.
int ParseSimpleUnit(std::string_view text, std::size_t& pos, std::vector<KeyAction>& out) {
    if (pos >= text.size()) return kUnitEndOfText;
    switch (text[pos]) {
        // A ')' is consumed here as a unit with no actions, both when it closes a group and when
        // it stands alone.
        case ')':
            ++pos;
            return kUnitSent;
        case '~':
            ++pos;
            out.push_back(Make(KeyAction::Kind::Key, platform::vk::kReturn, 1));
            return kUnitSent;
        case '{':
            return ParseBraces(text, pos, out);
        default:
            // Any other character is typed once, as the one code point that NextCodePoint reads
            // and steps past.
            out.push_back(TypeCharacter(NextCodePoint(text, pos), 1));
            return kUnitSent;
    }
}

std::uint8_t ModifierKey(char c) {
    switch (c) {
        case '+':
            return platform::vk::kShift;
        case '^':
            return platform::vk::kControl;
        case '%':
            return platform::vk::kMenu;
        default:
            return 0;
    }
}

// A group runs until the next character is ')' or the text ends; the ')'
// is left for the following unit.
bool GroupEnds(std::string_view text, std::size_t pos) {
    return pos >= text.size() || text[pos] == ')';
}

// One open modifier or group; the frames form a stack from outermost to innermost.
struct Frame {
    bool group;
    std::uint8_t modifier;
};

}  // namespace

// Modifiers push a frame and loop, and "(" pushes a group frame. For example, "+(ab)" sends Shift
// down, opens the group and types "a"; the group sees 'b' next and continues, then types "b". Now
// ')' is next, so the group frame pops, Shift is released, and the unit returns with pos at ')',
// which the next call consumes. Inside a group, "+a" releases Shift right after the "a".
int ParseKeystrokeUnit(std::string_view text, std::size_t& pos, std::vector<KeyAction>& out) {
    std::vector<Frame> frames;
    for (;;) {
        int result;
        if (pos < text.size() && ModifierKey(text[pos]) != 0) {
            const std::uint8_t vk = ModifierKey(text[pos++]);
            out.push_back(Make(KeyAction::Kind::ModifierDown, vk));
            frames.push_back({false, vk});
            continue;
        }
        if (pos < text.size() && text[pos] == '(') {
            ++pos;
            frames.push_back({true, 0});
            // A "(" followed directly by ')' or by the end of text opens and closes an empty group
            // at once, leaving the ')' unread.
            if (!GroupEnds(text, pos)) continue;
            result = kUnitSent;
        } else {
            result = ParseSimpleUnit(text, pos, out);
        }
        // Close what this unit completes: modifiers are released, a group
        // goes on with its next unit unless it has ended.
        bool groupContinues = false;
        while (!frames.empty()) {
            const Frame frame = frames.back();
            if (!frame.group) {
                out.push_back(Make(KeyAction::Kind::ModifierUp, frame.modifier));
                frames.pop_back();
                continue;
            }
            // Only a result above zero keeps a group open. End of text or a missing brace unwinds
            // every frame, releasing all held modifiers.
            if (result > 0 && !GroupEnds(text, pos)) {
                groupContinues = true;
                break;
            }
            frames.pop_back();
        }
        if (!groupContinues) return result;
    }
}

std::vector<KeystrokeUnit> ParseKeystrokes(std::string_view text) {
    std::vector<KeystrokeUnit> units;
    std::size_t pos = 0;
    for (;;) {
        KeystrokeUnit unit;
        unit.result = ParseKeystrokeUnit(text, pos, unit.actions);
        // The unit that ends parsing is kept too, with whatever actions it made, such as the Shift
        // release after a trailing "+". Empty text gives a single unit with kUnitEndOfText and no
        // actions.
        const bool last = unit.result != kUnitSent;
        units.push_back(std::move(unit));
        if (last) return units;
    }
}
