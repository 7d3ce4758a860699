/*
 * Holds a mail's fields and recipients and builds its text. FormatMessage rebuilds m_sHeader
 * through start_header, prepare_header and end_header, and rebuilds m_body through prepare_body;
 * it must run before GetFormattedText, which appends the body pieces, streamed through
 * MailBodyReader, to the header. Values pass through HeaderSafe so that none can start a new
 * header line, and addresses must pass IsSafeAddress.
 */
#include "common/mail_message.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "header_text.h"

namespace {

constexpr char kCrLf[] = "\r\n";
constexpr std::size_t kDateBufferSize = 64;

bool IsControl(char c) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes below 0x20, and DEL.
    return byte < 0x20 || byte == 0x7F;
}

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    // All blank gives an empty string.
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

}  // namespace

// The Date header defaults to the moment of construction.
CMailMessage::CMailMessage() : m_tDateTime(std::time(nullptr)) {}

bool CMailMessage::IsSafeAddress(const std::string& address) {
    if (address.empty()) return false;
    for (char c : address)
        if (IsControl(c) || c == '<' || c == '>' || c == ' ') return false;
    return true;
}

std::string CMailMessage::HeaderSafe(const std::string& value) {
    std::string safe = value;
    for (char& c : safe)
        if (IsControl(c) && c != '\t') c = ' ';
    return safe;
}

int CMailMessage::AddRecipient(const char* address, const char* name, RECIPIENTS_TYPE type) {
    const std::string trimmed = Trimmed(address ? address : "");
    // The type is range-checked before it indexes m_recipients.
    if (!IsSafeAddress(trimmed) || type < TO || type > BCC) return 0;
    m_recipients[type].push_back({trimmed, HeaderSafe(Trimmed(name ? name : ""))});
    return 1;
}

int CMailMessage::AddMultipleRecipients(const char* list, RECIPIENTS_TYPE type) {
    const std::string text = list ? list : "";
    int allAdded = 1;
    std::size_t start = 0;
    // <= lets the text after the last separator be read: "a@x,,b@y;" yields "a@x", "", "b@y" and
    // "", and the empty entries are skipped.
    while (start <= text.size()) {
        std::size_t end = text.find_first_of(",;", start);
        if (end == std::string::npos) end = text.size();
        const std::string entry = Trimmed(text.substr(start, end - start));
        start = end + 1;
        if (entry.empty()) continue;
        // Entries with control characters are refused rather than cleaned, and the rest of the
        // list is still read.
        if (HeaderSafe(entry) != entry) {
            allAdded = 0;
            continue;
        }
        const auto open = entry.find('<');
        const auto close = entry.rfind('>');
        int added = 0;
        // "Name <addr>" uses the first < and the last >, and is added only when > ends the entry;
        // otherwise added stays 0.
        if (open != std::string::npos && close != std::string::npos && close > open) {
            if (close + 1 == entry.size())
                added = AddRecipient(entry.substr(open + 1, close - open - 1).c_str(),
                                     entry.substr(0, open).c_str(), type);
        } else {
            added = AddRecipient(entry.c_str(), "", type);
        }
        if (!added) allAdded = 0;
    }
    // 1 only if every nonempty entry was added; the entries that were added stay even when another
    // one fails.
    return allAdded;
}

int CMailMessage::GetRecipient(std::string& address, std::string& name, int index,
                               RECIPIENTS_TYPE type) const {
    // address and name are left untouched on failure.
    if (type < TO || type > BCC || index < 0 ||
        index >= static_cast<int>(m_recipients[type].size()))
        return 0;
    address = m_recipients[type][static_cast<std::size_t>(index)].address;
    name = m_recipients[type][static_cast<std::size_t>(index)].name;
    return 1;
}

int CMailMessage::GetNumRecipients(RECIPIENTS_TYPE type) const {
    if (type < TO || type > BCC) return 0;
    return static_cast<int>(m_recipients[type].size());
}

void CMailMessage::AddHeaderLine(const char* line) {
    // A null or empty line is ignored.
    if (line && *line) m_extraHeaderLines.push_back(HeaderSafe(line));
}

void CMailMessage::FormatMessage() {
    start_header();
    prepare_header();
    prepare_body();
    end_header();
}

void CMailMessage::start_header() {
    m_sHeader.clear();
}

// Callers pass values made safe: folds are the only line breaks inside.
void CMailMessage::add_header_line(const std::string& line) {
    m_sHeader += line + kCrLf;
}

std::string CMailMessage::RecipientLine(RECIPIENTS_TYPE type, std::size_t prefixLength) const {
    std::vector<std::string> entries;
    for (const Recipient& recipient : m_recipients[type])
        entries.push_back((recipient.name.empty() ? "" : EncodeHeaderText(recipient.name) + " ") +
                          "<" + recipient.address + ">");
    return JoinRecipients(prefixLength, entries);
}

void CMailMessage::prepare_header() {
    add_header_line("From: " + HeaderSafe(m_sFrom));
    // The prefix length lets the fold count "To: " on the first line; this line is written even
    // with no recipients.
    add_header_line("To: " + RecipientLine(TO, std::strlen("To: ")));
    if (GetNumRecipients(CC) > 0) add_header_line("Cc: " + RecipientLine(CC, std::strlen("Cc: ")));
    if (!m_sReplyTo.empty()) add_header_line("Reply-to: " + HeaderSafe(m_sReplyTo));
    if (!m_sErrorsTo.empty()) add_header_line("Errors-to: " + HeaderSafe(m_sErrorsTo));
    std::array<char, kDateBufferSize> date{};
    std::tm utc{};
    // In UTC, giving the day name, day, month, a two-digit year, the time and GMT.
    gmtime_r(&m_tDateTime, &utc);
    // The year in two digits, as the mail of this suite has always carried it.
    constexpr int kCentury = 100;
    char year[4] = {};
    std::snprintf(year, sizeof year, "%02d", utc.tm_year % kCentury);
    std::array<char, kDateBufferSize> day{}, time{};
    std::strftime(day.data(), day.size(), "%a, %d %b", &utc);
    std::strftime(time.data(), time.size(), "%H:%M:%S GMT", &utc);
    std::snprintf(date.data(), date.size(), "%s %s %s", day.data(), year, time.data());
    add_header_line(std::string("Date: ") + date.data());
    // The subject is made single-line first, then encoded if it is non-ASCII or too long.
    add_header_line("Subject: " + EncodeHeaderText(HeaderSafe(m_sSubject)));
    add_header_line("X-Mailer: " + HeaderSafe(m_sMailer));
    for (const std::string& line : m_extraHeaderLines) add_header_line(line);
}

std::string CMailMessage::WithCrLf(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 32);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // In a CR LF pair the CR is skipped and the LF emits CRLF; a lone CR or lone LF becomes
        // CRLF, so "a\nb\r\nc\r" gives "a\r\nb\r\nc\r\n".
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (text[i] == '\r' || text[i] == '\n') {
            out += kCrLf;
            continue;
        }
        out += text[i];
    }
    return out;
}

void CMailMessage::prepare_body() {
    m_body.clear();
    std::string body = WithCrLf(m_sBody);
    // The body always ends with CRLF; an empty body becomes CRLF alone.
    if (body.size() < 2 || body.compare(body.size() - 2, 2, kCrLf) != 0) body += kCrLf;
    m_body.push_back({MailBodyPiece::Kind::kText, body});
}

void CMailMessage::end_header() {
    // The blank line that ends the header.
    m_sHeader += kCrLf;
}

std::string CMailMessage::GetFormattedText() const {
    std::string text = m_sHeader;
    MailBodyReader reader(m_body, m_nCharsPerLine);
    std::array<char, 4096> buffer{};
    // The loop stops when Read returns 0, at the end of the pieces or on a problem, so the text
    // holds what was read up to then.
    while (const std::size_t got = reader.Read(buffer.data(), buffer.size()))
        text.append(buffer.data(), got);
    return text;
}
