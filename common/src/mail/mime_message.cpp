/*
 * Extends CMailMessage to build a multipart body. AddMIMEPart records parts, checking attachment
 * files when they are added. prepare_header adds the MIME headers, and prepare_body writes the
 * preamble, the main text as the first part, each part after a boundary, and then the closing
 * boundary. Adjacent text is merged into one piece, while file attachments become kBase64File
 * pieces that MailBodyReader encodes when it reads them.
 */
#include "common/mime_message.h"

#include "common/mail_body.h"
#include "common/quoted_printable.h"

namespace {

constexpr char kCrLf[] = "\r\n";

bool EndsWithCrLf(const std::string& text) {
    return text.size() >= 2 && text.compare(text.size() - 2, 2, kCrLf) == 0;
}

bool IsAscii(const std::string& text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// The last path component, with quotes and control characters made safe
// for a quoted header parameter.
std::string AttachmentName(const std::string& path) {
    const auto slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    for (char& c : name)
        if (c == '"' || c == '\\') c = '_';
    return CMailMessage::HeaderSafe(name);
}

}  // namespace

int CMIMEMessage::AddMIMEPart(const char* content, int contentType, const char* parameters,
                              int encoding, int contentIsPath) {
    m_lastPartProblem.clear();
    // Only these two content types are accepted.
    if (contentType != TEXT_PLAIN && contentType != APPLICATION_OCTETSTREAM) {
        m_lastPartProblem = "unknown content type";
        return 0;
    }
    const std::string text = content ? content : "";
    if (contentIsPath) {
        // A file is checked now, and checked again when it is opened for reading.
        m_lastPartProblem = CheckAttachmentFile(text);
        if (!m_lastPartProblem.empty()) {
            m_lastPartProblem = "Unable to attach \"" + text + "\": " + m_lastPartProblem;
            return 0;
        }
    }
    m_parts.push_back(
        {text, contentType, HeaderSafe(parameters ? parameters : ""), encoding, contentIsPath});
    return 1;
}

void CMIMEMessage::prepare_header() {
    CMailMessage::prepare_header();
    add_header_line("MIME-Version: 1.0");
    add_header_line(std::string("Content-Type: ") + kContentType + "; boundary=" + kBoundary);
}

void CMIMEMessage::AppendText(const std::string& text) {
    // Merges with a preceding text piece, so text and file pieces alternate.
    if (!m_body.empty() && m_body.back().kind == MailBodyPiece::Kind::kText)
        m_body.back().content += text;
    else
        m_body.push_back({MailBodyPiece::Kind::kText, text});
}

void CMIMEMessage::AppendBoundary() {
    const bool afterFile = !m_body.empty() && m_body.back().kind != MailBodyPiece::Kind::kText;
    // A boundary must start a line: after a file piece the encoded lines already end in CRLF, and
    // otherwise CRLF is added when missing.
    if (!afterFile && !EndsWithCrLf(m_body.empty() ? "" : m_body.back().content)) AppendText(kCrLf);
    AppendText(std::string("--") + kBoundary + kCrLf);
}

void CMIMEMessage::AppendTextPart(const Part& part) {
    std::string header = "Content-Type: text/plain";
    if (!part.parameters.empty()) header += "; " + part.parameters;
    const std::string text = WithCrLf(part.content);
    const bool sevenBit = FitsSevenBit(text);
    // charset=utf-8 is added only for non-ASCII text whose parameters name no charset.
    if (!IsAscii(text) && part.parameters.find("charset") == std::string::npos)
        header += "; charset=utf-8";
    header += kCrLf;
    header += std::string("Content-Transfer-Encoding: ") +
              (sevenBit ? "7Bit" : "quoted-printable") + kCrLf;
    // The blank line separates the part's headers from its content.
    AppendText(header + kCrLf + (sevenBit ? text : EncodeQuotedPrintable(text)));
}

void CMIMEMessage::AppendBinaryPart(const Part& part) {
    const std::string name = AttachmentName(part.content);
    std::string header = "Content-Type: application/octet-stream; name=\"" + name + "\"";
    if (!part.parameters.empty()) header += "; " + part.parameters;
    header += kCrLf;
    header += std::string("Content-Transfer-Encoding: base64") + kCrLf;
    header += "Content-Disposition: attachment; filename=\"" + name + "\"" + kCrLf + kCrLf;
    AppendText(header);
    if (part.contentIsPath) {
        m_body.push_back({MailBodyPiece::Kind::kBase64File, part.content});
        return;
    }
    // In-memory content is encoded now in lines of kDefaultCharsPerLine characters, while file
    // content is encoded later at m_nCharsPerLine.
    std::string encoded = EncodeBase64(reinterpret_cast<const unsigned char*>(part.content.data()),
                                       part.content.size());
    const auto perLine = static_cast<std::size_t>(kDefaultCharsPerLine);
    for (std::size_t i = 0; i < encoded.size(); i += perLine)
        AppendText(encoded.substr(i, perLine) + kCrLf);
}

void CMIMEMessage::prepare_body() {
    m_body.clear();
    AppendText(std::string(kPreamble) + kCrLf);
    if (!m_sBody.empty()) {
        AppendBoundary();
        AppendTextPart({m_sBody, TEXT_PLAIN, "", _7BIT, 0});
    }
    for (const Part& part : m_parts) {
        AppendBoundary();
        if (part.contentType == TEXT_PLAIN && !part.contentIsPath)
            AppendTextPart(part);
        else
            AppendBinaryPart(part);
    }
    AppendBoundary();
    // Inserts "--" before the final CRLF, making the closing "--boundary--"; AppendBoundary always
    // leaves a text piece ending in CRLF at the back.
    m_body.back().content.insert(m_body.back().content.size() - 2, "--");
}
