#include "common/ini_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/text_case.h"
#include "platform/atomic_file.h"

namespace {

constexpr mode_t kNewFileMode = 0644;

// One line of the file, as it stands, with what it means.
struct IniLine {
    enum class Kind { Other, Section, Entry } kind = Kind::Other;
    std::string text;    // without its line end
    std::string ending;  // "\r\n", "\n" or "" for a last line without one
    std::string name;    // section or key name, trimmed
    std::string value;   // entry value, trimmed and unquoted
};

// A stray CR (a last line without its LF) counts as a blank.
std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::string Unquote(const std::string& value) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        return value.substr(1, value.size() - 2);
    return value;
}

IniLine Classify(std::string text, std::string ending) {
    IniLine line{IniLine::Kind::Other, std::move(text), std::move(ending), {}, {}};
    const std::string trimmed = Trim(line.text);
    if (trimmed.empty() || trimmed[0] == ';') return line;
    if (trimmed[0] == '[') {
        const size_t close = trimmed.find(']');
        if (close == std::string::npos) return line;
        line.kind = IniLine::Kind::Section;
        line.name = Trim(trimmed.substr(1, close - 1));
        return line;
    }
    const size_t equals = trimmed.find('=');
    if (equals == std::string::npos) return line;
    line.kind = IniLine::Kind::Entry;
    line.name = Trim(trimmed.substr(0, equals));
    line.value = Unquote(Trim(trimmed.substr(equals + 1)));
    return line;
}

std::vector<IniLine> Split(const std::string& contents) {
    std::vector<IniLine> lines;
    size_t start = 0;
    while (start < contents.size()) {
        size_t end = contents.find('\n', start);
        std::string ending = end == std::string::npos ? "" : "\n";
        if (end == std::string::npos) end = contents.size();
        std::string text = contents.substr(start, end - start);
        if (!ending.empty() && !text.empty() && text.back() == '\r') {
            text.pop_back();
            ending = "\r" + ending;
        }
        lines.push_back(Classify(std::move(text), std::move(ending)));
        start = end + 1;
    }
    return lines;
}

// 0, or the errno of a file that could not be read.
int LoadLines(const std::string& path, std::vector<IniLine>& lines) {
    std::string contents;
    if (const int error = platform::ReadWholeFile(path, contents); error != 0) return error;
    lines = Split(contents);
    return 0;
}

// The lines [begin, end) after a section's header.
struct Span {
    size_t begin;
    size_t end;
};

std::optional<Span> FindSection(const std::vector<IniLine>& lines, const std::string& section) {
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind != IniLine::Kind::Section || !EqualsNoCase(lines[i].name, section))
            continue;
        size_t end = i + 1;
        while (end < lines.size() && lines[end].kind != IniLine::Kind::Section) ++end;
        return Span{i + 1, end};
    }
    return std::nullopt;
}

size_t FindKey(const std::vector<IniLine>& lines, const std::optional<Span>& span,
               const std::string& key) {
    if (!span) return std::string::npos;
    for (size_t i = span->begin; i < span->end; ++i)
        if (lines[i].kind == IniLine::Kind::Entry && EqualsNoCase(lines[i].name, key)) return i;
    return std::string::npos;
}

// Blanks at either end, or quotes around the whole, would be lost on reading:
// such a value is written in quotes.
std::string AsStoredValue(const std::string& value) {
    const bool padded = !value.empty() && (value.front() == ' ' || value.front() == '\t' ||
                                           value.back() == ' ' || value.back() == '\t');
    const bool quoted = value.size() >= 2 && value.front() == '"' && value.back() == '"';
    return padded || quoted ? "\"" + value + "\"" : value;
}

bool HasLineBreak(const std::string& text) {
    return text.find_first_of("\r\n") != std::string::npos;
}

bool ValidSection(const std::string& section) {
    return !Trim(section).empty() && !HasLineBreak(section) &&
           section.find(']') == std::string::npos;
}

bool ValidKey(const std::string& key) {
    const std::string trimmed = Trim(key);
    return !trimmed.empty() && !HasLineBreak(key) && key.find('=') == std::string::npos &&
           trimmed[0] != '[' && trimmed[0] != ';';
}

// The line end the file already uses, CR LF for a new file.
std::string LineEndOf(const std::vector<IniLine>& lines) {
    for (const auto& line : lines)
        if (!line.ending.empty()) return line.ending;
    return "\r\n";
}

std::string Join(const std::vector<IniLine>& lines) {
    std::string contents;
    for (const auto& line : lines) contents += line.text + line.ending;
    return contents;
}

std::string DirectoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Holds an exclusive lock on the file's directory: writers of any INI file
// there take turns, and no lock file is left beside the user's files.
class DirectoryLock {
  public:
    explicit DirectoryLock(const std::string& path)
        : m_fd(::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        // A directory that may be written but not read goes without the lock:
        // each write is still atomic, only concurrent writers may lose one.
        m_error = m_fd < 0 ? 0 : platform::LockExclusive(m_fd);
    }
    ~DirectoryLock() {
        if (m_fd >= 0) ::close(m_fd);
    }
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;

    int Error() const { return m_error; }

  private:
    int m_fd;
    int m_error = 0;
};

IniResult Failed(int error, int* systemError) {
    if (systemError != nullptr) *systemError = error;
    return IniResult::WriteFailed;
}

// Loads the file, lets `change` edit its lines, and writes it back when
// `change` answers Ok. A new file is created only by `change`s that add.
// Everything works on the end of a symbolic link: its directory is locked,
// its contents read and replaced. A file that cannot be read or written
// leaves WriteFailed and the errno in `systemError`.
template <typename Change>
IniResult Rewrite(const std::string& path, bool createMissing, int* systemError, Change&& change) {
    std::string target;
    if (const int error = platform::ResolveWriteTarget(path, target); error != 0)
        return Failed(error, systemError);
    DirectoryLock lock(target);
    if (lock.Error() != 0) return Failed(lock.Error(), systemError);
    std::string contents;
    const int readError = platform::ReadWholeFile(target, contents);
    const bool exists = readError == 0;
    if (!exists && readError != ENOENT) return Failed(readError, systemError);
    if (!exists && !createMissing) return IniResult::NotFound;
    std::vector<IniLine> lines = Split(contents);
    const IniResult result = change(lines);
    if (result != IniResult::Ok) return result;
    // An existing file keeps its mode: the writer takes it from the file.
    if (const int error = platform::ReplaceFileAtomically(target, Join(lines), kNewFileMode);
        error != 0)
        return Failed(error, systemError);
    return IniResult::Ok;
}

}  // namespace

std::optional<std::string> ReadIniValue(const std::string& path, const std::string& section,
                                        const std::string& key, int* systemError) {
    std::vector<IniLine> lines;
    if (const int error = LoadLines(path, lines); error != 0) {
        if (systemError != nullptr && error != ENOENT) *systemError = error;
        return std::nullopt;
    }
    const auto span = FindSection(lines, Trim(section));
    const size_t at = FindKey(lines, span, Trim(key));
    if (at == std::string::npos) return std::nullopt;
    return lines[at].value;
}

IniResult WriteIniValue(const std::string& path, const std::string& rawSection,
                        const std::string& rawKey, const std::string& value, int* systemError) {
    if (!ValidSection(rawSection) || !ValidKey(rawKey) || HasLineBreak(value))
        return IniResult::BadName;
    const std::string section = Trim(rawSection);
    const std::string key = Trim(rawKey);
    const std::string stored = AsStoredValue(value);
    return Rewrite(path, true, systemError, [&](std::vector<IniLine>& lines) {
        const std::string eol = LineEndOf(lines);
        const auto span = FindSection(lines, section);
        const size_t at = FindKey(lines, span, key);
        if (at != std::string::npos) {
            lines[at] = Classify(lines[at].name + "=" + stored, lines[at].ending);
            return IniResult::Ok;
        }
        if (!span) {  // a new section at the end
            if (!lines.empty() && lines.back().ending.empty()) lines.back().ending = eol;
            lines.push_back(Classify("[" + section + "]", eol));
            lines.push_back(Classify(key + "=" + stored, eol));
            return IniResult::Ok;
        }
        // After the section's last entry, before the blank lines that part it from the next.
        size_t insert = span->end;
        while (insert > span->begin && lines[insert - 1].kind == IniLine::Kind::Other &&
               Trim(lines[insert - 1].text).empty())
            --insert;
        if (insert > 0 && lines[insert - 1].ending.empty()) lines[insert - 1].ending = eol;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insert),
                     Classify(key + "=" + stored, eol));
        return IniResult::Ok;
    });
}

IniResult DeleteIniKey(const std::string& path, const std::string& section, const std::string& key,
                       int* systemError) {
    return Rewrite(path, false, systemError, [&](std::vector<IniLine>& lines) {
        const size_t at = FindKey(lines, FindSection(lines, Trim(section)), Trim(key));
        if (at == std::string::npos) return IniResult::NotFound;
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at));
        return IniResult::Ok;
    });
}

IniResult DeleteIniSection(const std::string& path, const std::string& section, int* systemError) {
    return Rewrite(path, false, systemError, [&](std::vector<IniLine>& lines) {
        const auto span = FindSection(lines, Trim(section));
        if (!span) return IniResult::NotFound;
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(span->begin - 1),
                    lines.begin() + static_cast<std::ptrdiff_t>(span->end));
        return IniResult::Ok;
    });
}

std::vector<std::string> ListIniSections(const std::string& path) {
    std::vector<IniLine> lines;
    std::vector<std::string> names;
    if (LoadLines(path, lines) != 0) return names;
    for (const auto& line : lines)
        if (line.kind == IniLine::Kind::Section) names.push_back(line.name);
    return names;
}

std::vector<std::string> ListIniKeys(const std::string& path, const std::string& section) {
    std::vector<IniLine> lines;
    std::vector<std::string> names;
    if (LoadLines(path, lines) != 0) return names;
    const auto span = FindSection(lines, Trim(section));
    if (!span) return names;
    for (size_t i = span->begin; i < span->end; ++i)
        if (lines[i].kind == IniLine::Kind::Entry) names.push_back(lines[i].name);
    return names;
}
