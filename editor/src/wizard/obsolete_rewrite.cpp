/*
 * Offers an obsolete command as its successor with the same meaning. Three tables and one named
 * case are tried in turn, with names compared without regard to case. The first match sets the new
 * command and the first three parameters, and always clears the fourth. Lines whose command is
 * unknown, or not obsolete, are left as parsed.
 */
#include "wizard/obsolete_rewrite.h"

#include "common/text_case.h"

namespace {

struct ComparisonSuccessor {
    const char* obsolete;
    const char* condition;
};

constexpr ComparisonSuccessor kComparisons[] = {
    {"IfLessThan", "LessThan"},
    {"IfMoreThan", "MoreThan"},
    {"IfEquals", "Equals"},
};

struct ClickSuccessor {
    const char* obsolete;
    const char* action;
};

constexpr ClickSuccessor kClicks[] = {
    {"MouseClickScreen", "Click"},
    {"MouseDblClickScreen", "DoubleClick"},
};

struct ResponseSuccessor {
    const char* obsolete;
    const char* button;
};

constexpr ResponseSuccessor kResponses[] = {
    {"ResponseOk", "OK"},
    {"ResponseCancel", "Cancel"},
};

// A missing token gives an empty text, so short lines still rewrite.
std::string TokenText(const ParsedLine& parsed, size_t index) {
    return index < parsed.tokens.size() ? parsed.tokens[index].text : std::string();
}

// A token as it was written: in quotes when it had them.
std::string TokenAsWritten(const ParsedLine& parsed, size_t index) {
    // Restores the quotes so the condition inside If keeps the difference between quoted text and
    // bare values. For example, IfEquals with tokens "a" (quoted), %x and L gives parameter 1
    // Equals("a",%x) and parameter 2 L.
    if (index >= parsed.tokens.size()) return {};
    const ParsedLine::Token& token = parsed.tokens[index];
    return token.quoted ? "\"" + token.text + "\"" : token.text;
}

void Replace(WizardFields& fields, const char* command, std::string p1, std::string p2,
             std::string p3) {
    // The fourth parameter is always emptied, whatever the old line held there.
    fields.command = command;
    fields.params = {std::move(p1), std::move(p2), std::move(p3), std::string()};
}

}  // namespace

bool RewriteObsolete(const ParsedLine& parsed, WizardFields& fields) {
    // An unparsed command is null and is never rewritten. Only ids that IsObsolete accepts go
    // further.
    if (parsed.command == nullptr || !IsObsolete(parsed.command->id)) return false;
    const std::string_view name = parsed.command->name;
    for (const ComparisonSuccessor& s : kComparisons) {
        if (!EqualsNoCase(name, s.obsolete)) continue;
        const std::string condition = std::string(s.condition) + "(" + TokenAsWritten(parsed, 0) +
                                      "," + TokenAsWritten(parsed, 1) + ")";
        Replace(fields, "If", condition, TokenText(parsed, 2), {});
        return true;
    }
    for (const ClickSuccessor& s : kClicks) {
        if (!EqualsNoCase(name, s.obsolete)) continue;
        // The click word comes first, then the old first two tokens. For example,
        // MouseClickScreen(10,20) gives MouseLeftButton with Click, 10 and 20.
        Replace(fields, "MouseLeftButton", s.action, TokenText(parsed, 0), TokenText(parsed, 1));
        return true;
    }
    for (const ResponseSuccessor& s : kResponses) {
        if (!EqualsNoCase(name, s.obsolete)) continue;
        // Any parameters of the old Response command are dropped; only the button word remains.
        Replace(fields, "Response", s.button, {}, {});
        return true;
    }
    if (EqualsNoCase(name, "MessageBoxOkCancel")) {
        // Keeps the first two tokens and adds OKCancel as parameter 3.
        Replace(fields, "MessageBoxEx", TokenText(parsed, 0), TokenText(parsed, 1), "OKCancel");
        return true;
    }
    // An obsolete command without an entry here keeps its parsed form.
    return false;
}
