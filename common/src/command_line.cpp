/*
 * Splits a command line into a program and its parameters, then splits the program path into
 * drive, directory, file name and extension. The constructor runs Parse, which fills the program
 * and parameter strings and then calls SplitProgramPath, so every part is set once construction
 * ends. SplitParameters later cuts the stored parameters into tokens.
 */
#include "common/command_line.h"

#include "common/path_parts.h"
#include "platform/paths.h"

namespace {

bool IsBlank(char c) {
    return c == ' ';
}
bool IsWhite(char c) {
    return c == ' ' || c == '\t';
}

std::string TrimBlanks(const std::string& text) {
    size_t first = 0;
    while (first < text.size() && IsBlank(text[first])) ++first;
    size_t last = text.size();
    while (last > first && IsBlank(text[last - 1])) --last;
    return text.substr(first, last - first);
}

bool NamesProgram(const std::string& candidate) {
    return !platform::SearchProgram(candidate).empty();
}

}  // namespace

TCommandLine::TCommandLine(const char* commandLine)
    : m_strCommandLine(commandLine != nullptr ? commandLine : "") {
    Parse();
}

void TCommandLine::Parse() {
    // Only spaces are trimmed, so a tab at either end stays part of the text.
    const std::string text = TrimBlanks(m_strCommandLine);
    size_t programEnd = text.size();  // where the parameters begin
    if (!text.empty() && text[0] == '"') {
        const size_t closing = text.find('"', 1);
        m_strProgram =
            text.substr(1, closing == std::string::npos ? std::string::npos : closing - 1);
        // With no closing quote the program runs to the end of the line and the parameters come
        // out empty.
        programEnd = closing == std::string::npos ? text.size() : closing + 1;
    } else {
        m_strProgram = text;
        // Prefixes ending at each space are tried shortest first, and the first one the program
        // search finds wins: for "my tool -x", "my" is tried, then "my tool". If none is found,
        // the whole line stays the program.
        for (size_t blank = text.find(' '); blank != std::string::npos && blank > 0;
             blank = text.find(' ', blank + 1)) {
            const std::string candidate = text.substr(0, blank);
            if (NamesProgram(candidate)) {
                m_strProgram = candidate;
                programEnd = blank;
                break;
            }
        }
    }
    m_strParameters = TrimBlanks(text.substr(programEnd));
    SplitProgramPath();
}

void TCommandLine::SplitProgramPath() {
    PathParts parts = SplitPath(m_strProgram);
    m_strDrive = std::move(parts.drive);
    m_strDir = std::move(parts.directory);
    m_strFileName = std::move(parts.fileName);
    m_strExt = std::move(parts.extension);
}

void TCommandLine::SplitParameters(std::vector<std::string>& tokens) const {
    const std::string& text = m_strParameters;
    size_t i = 0;
    while (i < text.size()) {
        if (IsWhite(text[i])) {
            ++i;
            continue;
        }
        size_t end = text.size();
        if (text[i] == '"') {
            const size_t closing = text.find('"', i + 1);
            // A quoted token keeps its quotes, and the next token starts right after the closing
            // one.
            end = closing == std::string::npos ? text.size() : closing + 1;
        } else if (text[i] == '-' || text[i] == '/') {
            // A switch runs to the next whitespace, while any other token runs to the next '/', so
            // "a b/c" gives "a b" and "/c".
            end = text.find_first_of(" \t\r\n", i);
        } else {
            end = text.find('/', i);
        }
        if (end == std::string::npos) end = text.size();
        tokens.push_back(text.substr(i, end - i));
        i = end;
    }
}
