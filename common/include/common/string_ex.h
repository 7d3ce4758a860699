#pragma once
// The library's string: std::string with field splitting, case-insensitive
// search and search-and-replace. Positions are 0-based byte indexes; -1 means
// "not found". No operation fails: searches give -1, field operations give
// the empty or the whole string.
#include <string>
#include <string_view>

class CStringEx : public std::string {
  public:
    CStringEx() = default;
    CStringEx(const std::string& text) : std::string(text) {}  // NOLINT: implicit on purpose
    CStringEx(std::string&& text) : std::string(std::move(text)) {}
    CStringEx(const char* text) : std::string(text != nullptr ? text : "") {}
    CStringEx(const unsigned char* text);
    CStringEx(char ch, int repeat);
    CStringEx(const char* text, int length);
    // A wide text becomes UTF-8.
    CStringEx(const wchar_t* text);

    CStringEx& AllTrim();
    // Reads the whole file, up to its first NUL byte. On failure the string is
    // empty and the result false: a missing file, one over 64 MiB, or one that
    // is no regular file (a device or FIFO is refused at once). The share mode is accepted for
    // callers that pass one; Linux files are not locked against other readers.
    bool LoadFromFile(const std::string& path, int shareMode = 0);

    CStringEx& Insert(int position, std::string_view text);
    CStringEx& Insert(int position, char ch);
    CStringEx& Delete(int position, int count = 1);
    CStringEx& Replace(int position, int length, std::string_view text);

    int FindNoCase(char ch, int start = 0) const;
    int FindNoCase(std::string_view text, int start = 0) const;
    // Return the number of replacements; an empty `find` replaces nothing.
    int FindReplace(std::string_view find, std::string_view replacement, bool all = true);
    int FindReplaceNoCase(std::string_view find, std::string_view replacement, bool all = true);
    int ReverseFind(std::string_view text, int start = -1) const;
    int ReverseFindNoCase(std::string_view text, int start = -1) const;
    int ReverseFindNoCase(char ch, int start = -1) const;

    CStringEx GetField(std::string_view delimiter, int n) const;
    CStringEx GetField(char delimiter, int n) const;
    int GetFieldCount(std::string_view delimiter) const;
    int GetFieldCount(char delimiter) const;
    CStringEx GetDelimitedField(std::string_view open, std::string_view close, int n) const;
};
