// CMacro: loading the lines, the frame stack, labels and the block scans.
#include "engine/macro.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "common/drive_map.h"
#include "common/text_case.h"
#include "common/white_space.h"
#include "engine/macro_errors.h"
#include "engine/macro_line.h"
#include "engine/ov_engine.h"
#include "line/syntax_detail.h"
#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "runner/line_plan.h"

namespace {

// Indexed by code minus kFirstMacroError, so the order of these texts must follow the numbering of
// the error codes.
const char* const kErrorTexts[] = {
    "Macro file not found",
    "Infinite loop",
    "Invalid command",
    "Label not found",
    "Return without GoSub",
    "File error",
    "Clipboard error",
    "Privilege error",
    "Unknown definition string",
    "Bad date format",
    "Divide by zero",
    "Unknown window",
    "Not enough parameters",
    "Too many parameters",
    "Bad drive letter",
    "GoSubs nested too deeply",
    "Unsupported in this Windows version",
    "WhileLoop without WhileEnd",
    "WhileLoops nested too deeply",
    "Command not allowed here",
    "Too many Ifs",
    "If statement missing Else/ElseIf/EndIf",
    "Illegal parameter value",
    "Illegal indirect variable",
};

// What a line means to the block scans.
enum LineKind : unsigned char { kOther, kBlockIf, kEndIf, kElseIf, kElse, kBlockWhile, kEndWhile };

// Counts the tokens that ParseMacroLine finds in the line; KindOf uses the count to tell a block
// opener from a one-line form.
int ParameterCount(std::string_view line) {
    ParsedLine parsed;
    ParseMacroLine(line, false, parsed);
    return static_cast<int>(parsed.tokens.size());
}

// The keyword is matched on the trimmed line without regard to case, and ElseIf is tested before
// Else because "Else" is a prefix of "ElseIf". Only an If( or While( that parses to exactly one
// token opens a block; any other count makes it an ordinary line for the scans.
LineKind KindOf(std::string_view line) {
    const std::string_view t = TrimAsciiSpace(line);
    if (StartsWithNoCase(t, "If(")) return ParameterCount(line) == 1 ? kBlockIf : kOther;
    if (StartsWithNoCase(t, "While(")) return ParameterCount(line) == 1 ? kBlockWhile : kOther;
    if (StartsWithNoCase(t, "EndIf")) return kEndIf;
    if (StartsWithNoCase(t, "EndWhile")) return kEndWhile;
    if (StartsWithNoCase(t, "ElseIf")) return kElseIf;
    if (StartsWithNoCase(t, "Else")) return kElse;
    return kOther;
}

// Editors that save UTF-8 may put a byte-order mark first; it is no part of
// the first line.
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Lines end at CR LF, LF or a lone CR.
void SplitLines(const std::string& text, std::vector<std::string>& lines) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            lines.emplace_back(text, start);
            break;
        }
        lines.emplace_back(text, start, end - start);
        start =
            end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
}

}  // namespace

// Codes from kFirstMacroError to kLastMacroError pick their table entry; 0 reads "No error" and
// any other code gives an empty string.
const char* GetMacroErrorText(std::uint32_t code) {
    if (code == 0) return "No error";
    if (code >= kFirstMacroError && code <= kLastMacroError)
        return kErrorTexts[code - kFirstMacroError];
    return "";
}

// A file that cannot be loaded leaves the macro with no lines and its code in m_dwLastError, which
// RunMacroNormal reads through GetLastError.
CMacro::CMacro(const std::string& fileName) : m_sFileName(fileName) {
    SetCaption("");
    LoadFile();
}

CMacro::CMacro(const std::vector<std::string>& lines) : m_aLines(lines) {
    SetCaption("");
}

CMacro::~CMacro() = default;

// An empty caption falls back to a fixed default title.
void CMacro::SetCaption(const std::string& text) {
    m_sCaption = text.empty() ? "Orvandel" : text;
}

void CMacro::LoadFile() {
    // Anything that is not a readable file counts as missing (a directory,
    // say), so that an unattended run of it cannot look like success.
    const std::optional<std::string> path = NativePath(m_sFileName);
    std::error_code error;
    if (!path || !platform::IsRegularFile(*path)) {
        m_dwLastError = kMacroErrorFileNotFound;
        return;
    }
    // No macro is this large: refuse it rather than run out of memory.
    const std::uintmax_t size = std::filesystem::file_size(*path, error);
    std::string text;
    if (error || size > kMaxMacroBytes || platform::ReadWholeFile(*path, text) != 0) {
        // A failed size query, or a failed read of a file within the limit, reports the file as
        // missing; only an oversized file reports a file error.
        m_dwLastError = error || size <= kMaxMacroBytes ? kMacroErrorFileNotFound : kMacroErrorFile;
        return;
    }
    // Line feeds and carriage returns are counted separately, and reaching the limit with either
    // refuses the file before any line is stored.
    if (static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) >= kMaxMacroLines ||
        static_cast<std::size_t>(std::count(text.begin(), text.end(), '\r')) >= kMaxMacroLines) {
        m_dwLastError = kMacroErrorFile;
        return;
    }
    if (text.starts_with(kUtf8ByteOrderMark)) text.erase(0, kUtf8ByteOrderMark.size());
    SplitLines(text, m_aLines);
}

// Kinds are cached per line and rebuilt only when their count differs from the line count, so
// repeated scans classify each line once.
void CMacro::ClassifyLines() {
    if (m_aLineKinds.size() == m_aLines.size()) return;
    m_aLineKinds.resize(m_aLines.size());
    for (size_t i = 0; i < m_aLines.size(); ++i) m_aLineKinds[i] = KindOf(m_aLines[i]);
}

// The index is built on the first call and kept: each trimmed line starting with ':' is stored
// upper-cased, the first of duplicate labels winning. A ':' is prefixed when missing, so "done"
// and ":Done" both find ":DONE"; -1 means no such label.
int CMacro::FindLabel(std::string_view name) {
    if (!m_bLabelsIndexed) {
        for (size_t i = 0; i < m_aLines.size(); ++i) {
            const std::string_view t = TrimAsciiSpace(m_aLines[i]);
            if (!t.empty() && t[0] == ':') m_labels.try_emplace(UpperAscii(t), static_cast<int>(i));
        }
        m_bLabelsIndexed = true;
    }
    std::string wanted = UpperAscii(name);
    if (wanted.empty() || wanted[0] != ':') wanted.insert(wanted.begin(), ':');
    const auto it = m_labels.find(wanted);
    return it == m_labels.end() ? -1 : it->second;
}

// Counting starts at start, normally the opener itself: with Ifs at 3 and 5 and EndIfs at 7 and 9,
// the level runs 1, 2, 1, 0 and 9 is returned. -1 means the block is never closed.
int CMacro::FindMatchingEnd(int start, unsigned char opens, unsigned char closes) {
    ClassifyLines();
    int level = 0;
    for (int i = start < 0 ? 0 : start; i < GetLineCount(); ++i) {
        const unsigned char kind = m_aLineKinds[static_cast<size_t>(i)];
        if (kind == opens) {
            ++level;
        } else if (kind == closes && --level == 0) {
            return i;
        }
    }
    return -1;
}

int CMacro::FindMatchingEndIf(int start) {
    return FindMatchingEnd(start, kBlockIf, kEndIf);
}

int CMacro::FindMatchingEndWhile(int start) {
    return FindMatchingEnd(start, kBlockWhile, kEndWhile);
}

// Steps over nested block Ifs to the next EndIf, ElseIf or Else of the same If: from an If at 10,
// with an inner If at 12, EndIf at 14 and Else at 16, the result is 16.
int CMacro::FindNextControlStatement(int line) {
    ClassifyLines();
    int level = 0;
    for (int i = line + 1; i < GetLineCount(); ++i) {
        const unsigned char kind = m_aLineKinds[static_cast<size_t>(i)];
        if (kind == kBlockIf) {
            ++level;
        } else if (level == 0 && (kind == kEndIf || kind == kElseIf || kind == kElse)) {
            return i;
        } else if (kind == kEndIf) {
            --level;
        }
    }
    return -1;
}

void CMacro::PushFrame(int type, int line) {
    m_aFrames.push_back({type, line, 0});
}

// Frames of other types above the wanted one are discarded on the way down; when none matches, the
// stack ends empty and 0 is returned with *line untouched.
int CMacro::PopFrame(int type, int* line) {
    while (!m_aFrames.empty()) {
        const MacroFrame frame = m_aFrames.back();
        m_aFrames.pop_back();
        if (frame.type == type) {
            if (line) *line = frame.line;
            return 1;
        }
    }
    return 0;
}

void CMacro::PopLastFrame() {
    if (!m_aFrames.empty()) m_aFrames.pop_back();
}

int CMacro::ThisFrame() const {
    return m_aFrames.empty() ? -1 : m_aFrames.back().line;
}

void CMacro::HandleFrame() {
    if (!m_aFrames.empty()) m_aFrames.back().handled = 1;
}

// Reads the top frame whatever its type; 0 with an empty stack.
int CMacro::IsIfFrameHandled() const {
    return m_aFrames.empty() ? 0 : m_aFrames.back().handled;
}

// Searches from the innermost frame outward, so the nearest enclosing While wins.
int CMacro::GetLastFrameWhile() const {
    for (auto it = m_aFrames.rbegin(); it != m_aFrames.rend(); ++it)
        if (it->type == kFrameWhile) return it->line;
    return -1;
}

int CMacro::IsLineInCurrentCallFrame(int line) {
    if (m_aFrames.empty() || m_aFrames.back().type == kFrameGoSub) return 1;
    const MacroFrame& top = m_aFrames.back();
    const int end =
        top.type == kFrameIf ? FindMatchingEndIf(top.line) : FindMatchingEndWhile(top.line);
    return (end >= 0 && line > top.line && line < end) ? 1 : 0;
}

// Each fresh plan is kept in m_freshPlans so the reference returned outlives the call.
const LinePlan& CMacro::FreshPlan(std::string_view line) {
    m_freshPlans.push_back(BuildLinePlan(line));
    return *m_freshPlans.back();
}

// The plan table grows to the line count on first use and each line's plan is built once. With
// s_keepParsedLines off the cached plan is still built, so its hint is logged once, but every call
// parses the line anew.
const LinePlan& CMacro::PlanForLine(int index) {
    if (m_aPlans.size() != m_aLines.size()) m_aPlans.resize(m_aLines.size());
    std::unique_ptr<LinePlan>& plan = m_aPlans[static_cast<size_t>(index)];
    if (!plan) {
        plan = BuildLinePlan(m_aLines[static_cast<size_t>(index)]);
        HintAboutLine(index, *plan);
    }
    // The hint above comes once a line either way.
    if (!s_keepParsedLines) return FreshPlan(m_aLines[static_cast<size_t>(index)]);
    return *plan;
}

void CMacro::HintAboutLine(int index, const LinePlan& plan) {
    const std::string hint = DescribeDoubtfulLine(plan.parsed);
    if (hint.empty()) return;
    COVEngine::OVLogError("%s line %d: %s", m_sFileName.c_str(), index + 1, hint.c_str());
}

// n counts tokens from 1; the child plan of token n is built on first use and cached in
// plan.nested, unless s_keepParsedLines is off.
const LinePlan& CMacro::NestedPlan(const LinePlan& plan, int n, int /*depth*/) {
    if (!s_keepParsedLines) return FreshPlan(plan.parsed.tokens[static_cast<size_t>(n - 1)].text);
    std::unique_ptr<LinePlan>& child = plan.nested[static_cast<size_t>(n - 1)];
    if (!child) child = BuildLinePlan(plan.parsed.tokens[static_cast<size_t>(n - 1)].text);
    return *child;
}

// One command object per depth is created on demand and reused; depth 3 on an empty pool creates
// four.
CMacroCommand& CMacro::CommandAtDepth(int depth) {
    const size_t index = static_cast<size_t>(depth);
    while (m_commandPool.size() <= index)
        m_commandPool.push_back(std::make_unique<CMacroCommand>());
    return *m_commandPool[index];
}
