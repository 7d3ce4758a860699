/*
 * Turns the values of a received sd-bus message into one line of text by walking it with the
 * message's read cursor. ValuesToText peeks at each value in turn and hands containers to
 * ContainerToText, which enters them, writes their brackets and recurses, and basic values to
 * BasicToText. Every piece goes through CappedText, which bounds the total length. ReplyToText
 * starts the walk at depth 0 and turns a failed walk into kTooLarge or kRejected.
 */
#include <array>
#include <cinttypes>
#include <cstdio>
#include <utility>

#include "dde_transport.h"
#include "sd_bus_library.h"

namespace ddebus {

namespace {

// Room for any formatted number, such as a 20-digit uint64 or a %.17g double with sign and
// exponent.
constexpr std::size_t kNumberText = 40;
// Nesting past this many levels rejects the message, which bounds the recursion.
constexpr int kMaxDepth = 64;

// Appends to the caller's string until the next part would take it past kMaxValueText. The refused
// part is not written, and the overflow is remembered so that ReplyToText can tell kTooLarge from
// other failures.
class CappedText {
  public:
    explicit CappedText(std::string& text) : m_text(text) {}
    bool Add(std::string_view part) {
        if (m_text.size() + part.size() > kMaxValueText) {
            m_overflow = true;
            return false;
        }
        m_text.append(part);
        return true;
    }
    bool Overflowed() const { return m_overflow; }

  private:
    std::string& m_text;
    bool m_overflow = false;
};

// Reads one basic value into the union, with the member used depending on `type`; strings point
// into the message. A 'b' arrives as an int. A failed read or a type not listed gives false.
bool BasicToText(const sysbus::SdBusLibrary& sd, sd_bus_message* message, char type,
                 CappedText& out) {
    union {
        const char* text;
        std::uint8_t byte;
        int flag;
        std::int16_t int16;
        std::uint16_t uint16;
        std::int32_t int32;
        std::uint32_t uint32;
        std::int64_t int64;
        std::uint64_t uint64;
        double real;
    } value{};
    if (sd.messageReadBasic(message, type, &value) <= 0) return false;
    std::array<char, kNumberText> number{};
    switch (type) {
        case 's':
        case 'o':
        case 'g':
            return out.Add(value.text ? value.text : "");
        case 'b':
            return out.Add(value.flag ? "true" : "false");
        case 'y':
            std::snprintf(number.data(), number.size(), "%u", unsigned{value.byte});
            break;
        case 'n':
            std::snprintf(number.data(), number.size(), "%d", int{value.int16});
            break;
        case 'q':
            std::snprintf(number.data(), number.size(), "%u", unsigned{value.uint16});
            break;
        case 'i':
        case 'h':
            std::snprintf(number.data(), number.size(), "%" PRId32, value.int32);
            break;
        case 'u':
            std::snprintf(number.data(), number.size(), "%" PRIu32, value.uint32);
            break;
        case 'x':
            std::snprintf(number.data(), number.size(), "%" PRId64, value.int64);
            break;
        case 't':
            std::snprintf(number.data(), number.size(), "%" PRIu64, value.uint64);
            break;
        case 'd':
            std::snprintf(number.data(), number.size(), "%.17g", value.real);
            break;
        default:
            return false;
    }
    return out.Add(number.data());
}

bool ValuesToText(const sysbus::SdBusLibrary& sd, sd_bus_message* message, CappedText& out,
                  std::string_view separator, int depth);

// The brackets a container is written in.
std::pair<const char*, const char*> Brackets(char type, const char* contents) {
    // An array of dict entries, such as a{sv}, is written in braces and other arrays in square
    // brackets. Variants and dict entries get no brackets, so a variant shows only its inner
    // value.
    if (type == 'a')
        return contents && contents[0] == '{' ? std::pair{"{", "}"} : std::pair{"[", "]"};
    if (type == 'r') return {"(", ")"};
    return {"", ""};
}

bool ContainerToText(const sysbus::SdBusLibrary& sd, sd_bus_message* message, char type,
                     const char* contents, CappedText& out, int depth) {
    // Depth counts the containers entered; the values inside are walked with depth + 1.
    if (depth > kMaxDepth) return false;
    const auto [open, close] = Brackets(type, contents);
    if (sd.messageEnterContainer(message, type, contents) <= 0 || !out.Add(open)) return false;
    // Inside a dict entry the key and value are joined by ": ", so an a{su} holding (a, 1) and (b,
    // 2) reads {a: 1, b: 2}.
    if (!ValuesToText(sd, message, out, type == 'e' ? ": " : ", ", depth + 1)) return false;
    return sd.messageExitContainer(message) >= 0 && out.Add(close);
}

bool ValuesToText(const sysbus::SdBusLibrary& sd, sd_bus_message* message, CappedText& out,
                  std::string_view separator, int depth) {
    for (bool first = true;; first = false) {
        char type = 0;
        const char* contents = nullptr;
        const int peeked = sd.messagePeekType(message, &type, &contents);
        if (peeked < 0) return false;
        // Zero marks the end of the current container or of the message.
        if (peeked == 0) return true;
        // The separator goes before every value but the first.
        if (!first && !out.Add(separator)) return false;
        const bool container = type == 'a' || type == 'r' || type == 'e' || type == 'v';
        if (!(container ? ContainerToText(sd, message, type, contents, out, depth)
                        : BasicToText(sd, message, type, out)))
            return false;
    }
}

}  // namespace

Failure ReplyToText(sd_bus_message* message, std::string& text) {
    text.clear();
    CappedText out(text);
    if (ValuesToText(sysbus::SdBusLibrary::Get(), message, out, ", ", 0)) return Failure::kNone;
    // Cleared again so that no partial text is left on failure.
    text.clear();
    return out.Overflowed() ? Failure::kTooLarge : Failure::kRejected;
}

}  // namespace ddebus
