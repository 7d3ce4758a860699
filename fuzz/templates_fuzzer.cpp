// Templates files are written by users by hand. Whatever the text, no
// template line is longer than the limit or holds a line feed, no more
// templates than ids are made, nothing is made up, and every "*" line is
// either a template or counted as left out.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "browser/templates.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const TemplatesFile file = ParseTemplates(text);
    if (file.templates.size() > kMaxTemplates) std::abort();
    std::size_t bytes = 0;
    for (const MacroTemplate& t : file.templates) {
        if (t.name.size() >= kMaxTemplateLineBytes || t.name.find('\n') != std::string::npos)
            std::abort();
        if (!t.name.empty() && (t.name.front() == ' ' || t.name.front() == '\t')) std::abort();
        bytes += t.name.size() + 1;
        for (const std::string& line : t.lines) {
            if (line.size() > kMaxTemplateLineBytes || line.find('\n') != std::string::npos)
                std::abort();
            bytes += line.size() + 1;
        }
    }
    if (bytes > size + 1) std::abort();
    std::size_t marks = 0;
    for (std::size_t start = 0; start < size;) {
        if (text[start] == '*') ++marks;
        const std::size_t end = text.find('\n', start);
        start = end == std::string_view::npos ? size : end + 1;
    }
    if (file.templates.size() + file.omittedTemplates != marks) std::abort();
    return 0;
}
