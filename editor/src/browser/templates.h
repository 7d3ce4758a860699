#pragma once
// The logic-block templates of the command browser, kept as plain text in
// "Templates.txt" next to the program: a line that starts with "*" names a
// template, the lines after it (as written, indentation included) up to the
// next "*" line are its body; lines before the first "*" line are notes.
//
// Qt-free so that the parser can be fuzzed and tested on its own.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

inline constexpr const char* kTemplatesFileName = "Templates.txt";
// A template's catalogue id is kFirstTemplateId + its index; the ids stop
// below the wizards' range, so templates past kMaxTemplates are left out
// rather than numbered as a wizard.
inline constexpr int kFirstTemplateId = 601;
inline constexpr std::size_t kMaxTemplates = 99;
// Lines are read up to this many bytes; the rest of a longer line is dropped
// (never read as a line of its own).
inline constexpr std::size_t kMaxTemplateLineBytes = 1024;
// A templates file is a page or two of text; anything bigger is no template.
inline constexpr std::size_t kMaxTemplatesFileBytes = std::size_t{1} << 20;

struct MacroTemplate {
    std::string name;
    std::vector<std::string> lines;
};

struct TemplatesFile {
    std::vector<MacroTemplate> templates;
    // Templates past kMaxTemplates, left out.
    std::size_t omittedTemplates = 0;
    // Lines longer than kMaxTemplateLineBytes, cut to that length.
    std::size_t shortenedLines = 0;
    // 0, or why an existing file could not be read (an errno or a
    // platform/atomic_file.h error). A missing file is no error: no templates.
    int readError = 0;
};

// Line ends may be "\n" or "\r\n"; a last line without an end counts.
TemplatesFile ParseTemplates(std::string_view text);
TemplatesFile ReadTemplatesFile(const std::string& path);
// `directory` + "/Templates.txt".
std::string TemplatesFilePath(const std::string& directory);

// The id of template `index`, or 0 when no id is left for it.
int TemplateIdOf(std::size_t index);
// True when `id` names a template slot (whether or not the file has it).
bool IsTemplateId(int id);
// The template `id` stands for, or null when the file has none of that id.
const MacroTemplate* FindTemplate(const TemplatesFile& file, int id);
