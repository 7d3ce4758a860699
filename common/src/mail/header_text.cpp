/*
 * Builds header values that fit a header line. JoinRecipients joins entries with commas and folds
 * only when the whole list is too long. EncodeHeaderText passes short ASCII through and otherwise
 * splits the bytes into base64 encoded words on character boundaries.
 */
#include "header_text.h"

#include <algorithm>

#include "common/mail_body.h"

namespace {

// Beyond this a line risks the 998-character limit of SMTP.
constexpr std::size_t kLongLine = 900;
constexpr std::size_t kFoldColumn = 76;
// 45 bytes make 60 base64 characters: a 72-character encoded word.
constexpr std::size_t kBytesPerWord = 45;
constexpr char kFold[] = "\r\n ";

bool IsContinuationByte(char c) {
    // UTF-8 continuation bytes have 10 as their top two bits.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

std::string JoinRecipients(std::size_t prefixLength, const std::vector<std::string>& entries) {
    std::size_t total = prefixLength;
    for (const std::string& entry : entries) total += entry.size() + 1;
    // The fold decision is made once for the whole list, so a short list stays on one line.
    const bool fold = total > kLongLine;
    std::string line;
    std::size_t column = prefixLength;
    for (const std::string& entry : entries) {
        if (!line.empty()) {
            line += ",";
            ++column;
            if (fold && column + entry.size() > kFoldColumn) {
                line += kFold;
                // A continuation line starts with the single space of kFold.
                column = 1;
            }
        }
        line += entry;
        column += entry.size();
    }
    return line;
}

std::string EncodeHeaderText(const std::string& text) {
    bool ascii = true;
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
    // Empty text returns empty and writes no encoded word.
    if (ascii && text.size() <= kLongLine) return text;
    std::string out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = std::min(text.size(), start + kBytesPerWord);
        while (end < text.size() && end > start + 1 && IsContinuationByte(text[end])) --end;
        if (!out.empty()) out += kFold;
        out +=
            "=?UTF-8?B?" +
            EncodeBase64(reinterpret_cast<const unsigned char*>(text.data() + start), end - start) +
            "?=";
        start = end;
    }
    return out;
}
