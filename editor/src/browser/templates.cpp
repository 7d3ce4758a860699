/*
 * Turns the templates text into named templates. The text is split into lines, and each line is
 * cut to the byte limit. A "*" line starts a new template, and any other line joins the last one.
 * Ids map to indexes by their offset from kFirstTemplateId, so an id finds only a template that
 * the current read actually holds.
 */
#include "browser/templates.h"

#include <cerrno>

#include "platform/atomic_file.h"

namespace {

constexpr char kTemplateMark = '*';

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Cuts `line` to kMaxTemplateLineBytes without splitting a UTF-8 sequence.
bool Shorten(std::string_view& line) {
    if (line.size() <= kMaxTemplateLineBytes) return false;
    constexpr unsigned char kContinuationMask = 0xC0, kContinuation = 0x80;
    // A character has at most three continuation bytes; text that is no
    // UTF-8 is cut at the limit.
    constexpr std::size_t kMaxContinuationBytes = 3;
    const auto continues = [&](std::size_t at) {
        return (static_cast<unsigned char>(line[at]) & kContinuationMask) == kContinuation;
    };
    std::size_t end = kMaxTemplateLineBytes;
    // Steps back over at most three continuation bytes so that the cut falls before the
    // character's lead byte. For example, if byte 1024 is a continuation byte and byte 1023 is a
    // lead byte, end becomes 1023 and the whole character is dropped.
    for (std::size_t back = 0; back < kMaxContinuationBytes && continues(end); ++back) --end;
    // If end is still on a continuation byte after three steps, the bytes form no valid UTF-8
    // character, and the cut is made at the limit.
    if (continues(end)) end = kMaxTemplateLineBytes;
    line = line.substr(0, end);
    return true;
}

std::string_view NextLine(std::string_view text, std::size_t& position) {
    const std::size_t end = text.find('\n', position);
    const std::size_t stop = end == std::string_view::npos ? text.size() : end;
    std::string_view line = text.substr(position, stop - position);
    // A final "\n" leaves position at the end of the text, so it adds no empty line.
    position = end == std::string_view::npos ? text.size() : end + 1;
    // The "\r" is removed whether or not the line ended with a "\n".
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

std::string NameOf(std::string_view markLine) {
    // The caller has already checked that the first byte is the mark.
    markLine.remove_prefix(1);
    while (!markLine.empty() && IsBlank(markLine.front())) markLine.remove_prefix(1);
    return std::string(markLine);
}

}  // namespace

TemplatesFile ParseTemplates(std::string_view text) {
    TemplatesFile file;
    // Lines before the first "*" line, and those of templates left out,
    // belong to no template.
    bool collecting = false;
    for (std::size_t position = 0; position < text.size();) {
        std::string_view line = NextLine(text, position);
        const bool cut = Shorten(line);
        if (!line.empty() && line.front() == kTemplateMark) {
            // The 100th and every later mark line switch collecting off, so their bodies are
            // dropped along with them.
            collecting = file.templates.size() < kMaxTemplates;
            if (collecting)
                file.templates.push_back({NameOf(line), {}});
            else
                ++file.omittedTemplates;
        } else if (collecting) {
            file.templates.back().lines.emplace_back(line);
        }
        // A cut line is counted only when it is kept in a template.
        if (cut && collecting) ++file.shortenedLines;
    }
    return file;
}

TemplatesFile ReadTemplatesFile(const std::string& path) {
    std::string contents;
    const int error = platform::ReadWholeFile(path, contents, kMaxTemplatesFileBytes);
    // A missing file gives no templates and no error.
    if (error == ENOENT) return {};
    if (error != 0) {
        TemplatesFile failed;
        failed.readError = error;
        return failed;
    }
    return ParseTemplates(contents);
}

std::string TemplatesFilePath(const std::string& directory) {
    return directory + "/" + kTemplatesFileName;
}

int TemplateIdOf(std::size_t index) {
    // Index 0 gives 601 and index 98 gives 699; index 99 and above give 0.
    return index < kMaxTemplates ? kFirstTemplateId + static_cast<int>(index) : 0;
}

bool IsTemplateId(int id) {
    return id >= kFirstTemplateId && id < kFirstTemplateId + static_cast<int>(kMaxTemplates);
}

const MacroTemplate* FindTemplate(const TemplatesFile& file, int id) {
    if (!IsTemplateId(id)) return nullptr;
    const auto index = static_cast<std::size_t>(id - kFirstTemplateId);
    return index < file.templates.size() ? &file.templates[index] : nullptr;
}
