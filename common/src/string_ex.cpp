/*
 * Adds CStringEx's extra string operations on top of std::string. Positions are ints, -1 means not
 * found, and out-of-range positions are clamped rather than raising errors. Case-blind search and
 * replace fold ASCII letters only. Field functions count fields from 0 between delimiter strings,
 * and the wide-string constructor converts to UTF-8.
 */
#include "common/string_ex.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "common/text_case.h"
#include "common/utf8.h"
#include "platform/atomic_file.h"

namespace {

// Maps npos, and indexes too large for an int, to -1.
int ToPosition(size_t index) {
    return index == std::string::npos || index > INT_MAX ? -1 : static_cast<int>(index);
}

// Clamps a caller's position into [0, size].
size_t Clamp(int position, size_t size) {
    // A position of -5 gives 0, and 99 in a 10-byte string gives 10, so Insert then appends and
    // Delete removes nothing.
    if (position < 0) return 0;
    return std::min(static_cast<size_t>(position), size);
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Compares `text` with the bytes at `position`; the string's end is a mismatch.
bool MatchesAt(std::string_view haystack, size_t position, std::string_view text, bool noCase) {
    // A match that would run past the end is rejected before any byte is compared.
    if (position + text.size() > haystack.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        char a = haystack[position + i];
        char b = text[i];
        if (noCase ? ToLowerAscii(a) != ToLowerAscii(b) : a != b) return false;
    }
    return true;
}

int ReverseSearch(std::string_view haystack, std::string_view text, int start, bool noCase) {
    if (text.empty() || haystack.empty()) return -1;
    // The match's first byte is at most `start`, and -1 or any start past the end searches from
    // the last byte. For example, "abcabc" with "bc" from -1 gives 4. A start below -1 finds
    // nothing.
    const int last = static_cast<int>(std::min<size_t>(haystack.size() - 1, INT_MAX));
    if (start == -1 || start > last) start = last;
    for (int position = start; position >= 0; --position)
        if (MatchesAt(haystack, static_cast<size_t>(position), text, noCase)) return position;
    return -1;
}

}  // namespace

CStringEx::CStringEx(const unsigned char* text)
    : std::string(text != nullptr ? reinterpret_cast<const char*>(text) : "") {}

// A repeat of zero or less gives an empty string.
CStringEx::CStringEx(char ch, int repeat)
    : std::string(repeat > 0 ? static_cast<size_t>(repeat) : 0, ch) {}

CStringEx::CStringEx(const char* text, int length) {
    if (text != nullptr && length > 0) assign(text, static_cast<size_t>(length));
}

CStringEx::CStringEx(const wchar_t* text) {
    if (text == nullptr) return;
    for (; *text != L'\0'; ++text) {
        auto unit = static_cast<char32_t>(*text);
        // Where wchar_t is 16 bits wide, surrogate pairs make one character.
        if (sizeof(wchar_t) == 2 && unit >= 0xD800 && unit < 0xDC00 && text[1] >= 0xDC00 &&
            text[1] < 0xE000) {
            unit = 0x10000 + ((unit - 0xD800) << 10) + (static_cast<char32_t>(text[1]) - 0xDC00);
            ++text;
        }
        AppendUtf8(*this, unit);
    }
}

CStringEx& CStringEx::AllTrim() {
    size_t first = 0;
    while (first < size() && IsBlank((*this)[first])) ++first;
    size_t last = size();
    while (last > first && IsBlank((*this)[last - 1])) --last;
    assign(substr(first, last - first));
    return *this;
}

bool CStringEx::LoadFromFile(const std::string& path, int /*shareMode*/) {
    std::string contents;
    // On a read failure the string is emptied; the share mode is not used.
    if (platform::ReadWholeFile(path, contents) != 0) {
        clear();
        return false;
    }
    // Contents stop at the first NUL, so a file holding "ab\0cd" loads as "ab"; without a NUL the
    // whole file is kept.
    assign(contents, 0, contents.find('\0'));
    return true;
}

CStringEx& CStringEx::Insert(int position, std::string_view text) {
    insert(Clamp(position, size()), text);
    return *this;
}

CStringEx& CStringEx::Insert(int position, char ch) {
    return Insert(position, std::string_view(&ch, 1));
}

CStringEx& CStringEx::Delete(int position, int count) {
    if (count <= 0) return *this;
    const size_t start = Clamp(position, size());
    // The count is cut to what remains after the start, so a large count erases only to the end.
    erase(start, std::min(static_cast<size_t>(count), size() - start));
    return *this;
}

CStringEx& CStringEx::Replace(int position, int length, std::string_view text) {
    // Both steps use the same clamped position, and a length of zero or less only inserts.
    Delete(position, length);
    return Insert(position, text);
}

int CStringEx::FindNoCase(char ch, int start) const {
    const size_t from = Clamp(start, size());
    // Both cases are searched and the earlier hit wins, since npos is larger than any hit: "xAya"
    // with 'a' gives 1.
    const size_t lower = find(ToLowerAscii(ch), from);
    const size_t upper = find(ToUpperAscii(ch), from);
    return ToPosition(std::min(lower, upper));
}

int CStringEx::FindNoCase(std::string_view text, int start) const {
    // A negative start gives -1 here, where the char overload searches from 0.
    if (start < 0 || static_cast<size_t>(start) > size()) return -1;
    return ToPosition(LowerAscii(*this).find(LowerAscii(text), static_cast<size_t>(start)));
}

int CStringEx::FindReplace(std::string_view findText, std::string_view replacement, bool all) {
    if (findText.empty()) return 0;
    int count = 0;
    size_t at = find(findText);
    while (at != npos) {
        replace(at, findText.size(), replacement);
        ++count;
        if (!all) break;
        // Searching resumes after the inserted text: replacing "a" with "aa" in "aa" gives "aaaa"
        // and a count of 2.
        at = find(findText, at + replacement.size());  // replaced text is not searched again
    }
    return count;
}

int CStringEx::FindReplaceNoCase(std::string_view findText, std::string_view replacement,
                                 bool all) {
    if (findText.empty()) return 0;
    // Matches are found in one lowercase copy, so their positions are those of the original
    // string. `shift` moves each position by the length changes of earlier replacements. For
    // example, in "AbAb" with "a" replaced by "xyz", the matches are at 0 and 2; after the first
    // the shift is 2, so the second is replaced at 4.
    const std::string copy = LowerAscii(*this);
    const std::string needle = LowerAscii(findText);
    long long shift = 0;  // running sum of (replacement length - find length)
    int count = 0;
    for (size_t at = copy.find(needle); at != npos; at = copy.find(needle, at + needle.size())) {
        replace(static_cast<size_t>(static_cast<long long>(at) + shift), findText.size(),
                replacement);
        shift +=
            static_cast<long long>(replacement.size()) - static_cast<long long>(findText.size());
        ++count;
        if (!all) break;
    }
    return count;
}

int CStringEx::ReverseFind(std::string_view text, int start) const {
    return ReverseSearch(*this, text, start, false);
}

int CStringEx::ReverseFindNoCase(std::string_view text, int start) const {
    return ReverseSearch(*this, text, start, true);
}

int CStringEx::ReverseFindNoCase(char ch, int start) const {
    return ReverseFindNoCase(std::string_view(&ch, 1), start);
}

CStringEx CStringEx::GetField(std::string_view delimiter, int n) const {
    // A negative n returns the whole string, and with an empty delimiter only field 0, the whole
    // string, exists.
    if (n < 0) return *this;
    if (delimiter.empty()) return n == 0 ? *this : CStringEx();
    size_t begin = 0;
    for (int field = 0; field < n; ++field) {
        size_t next = find(delimiter, begin);
        // In "a,b,c" field 1 is "b", field 3 is empty, and the last field runs to the end of the
        // string.
        if (next == npos) return {};  // beyond the last field
        begin = next + delimiter.size();
    }
    size_t end = find(delimiter, begin);
    return substr(begin, end == npos ? npos : end - begin);
}

CStringEx CStringEx::GetField(char delimiter, int n) const {
    return GetField(std::string_view(&delimiter, 1), n);
}

int CStringEx::GetFieldCount(std::string_view delimiter) const {
    // Fields are the delimiter count plus one: an empty string has 1, and "a,,b" with ',' has 3.
    if (delimiter.empty()) return 1;  // no delimiter can occur
    int count = 1;
    for (size_t at = find(delimiter); at != npos; at = find(delimiter, at + delimiter.size()))
        ++count;
    return count;
}

int CStringEx::GetFieldCount(char delimiter) const {
    return GetFieldCount(std::string_view(&delimiter, 1));
}

CStringEx CStringEx::GetDelimitedField(std::string_view open, std::string_view close, int n) const {
    if (n < 0) return *this;
    if (open.empty() || close.empty()) return {};
    CStringEx candidate;
    size_t searchFrom = 0;
    // Each round finds the next opening delimiter and the first close after it, and the last
    // round's text is returned. For "[a][b]" with n = 1, round 0 gives "a", then the search from 1
    // finds "[" at 3 and gives "b". A missing delimiter in any round gives an empty string.
    for (int k = 0; k <= n; ++k) {
        const size_t opening = find(open, searchFrom);
        if (opening == npos) return {};
        const size_t fieldStart = opening + open.size();
        const size_t closing = find(close, fieldStart);
        if (closing == npos) return {};
        candidate = substr(fieldStart, closing - fieldStart);
        searchFrom = opening + close.size();  // so a shared delimiter steps past one character only
    }
    return candidate;
}
