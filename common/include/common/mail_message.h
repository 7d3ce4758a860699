#pragma once
// CMailMessage: a plain RFC 822 message (header lines and a text body) with
// its TO, CC and BCC recipients. Header values come from outside (macros,
// schedules), so every line break inside one is folded to a space: a value
// can never add a header line. Addresses with line breaks, control
// characters or angle brackets are refused.
#include <ctime>
#include <string>
#include <vector>

#include "common/mail_body.h"

enum RECIPIENTS_TYPE { TO = 0, CC = 1, BCC = 2 };

class CMailMessage {
  public:
    static constexpr int kDefaultCharsPerLine = 76;

    CMailMessage();
    virtual ~CMailMessage() = default;

    // False (nothing added) for an empty or unsafe address.
    int AddRecipient(const char* address, const char* name = "", RECIPIENTS_TYPE type = TO);
    // "a@x, Name <b@y>; c@z": each entry added in turn. False when any entry
    // is unsafe; the safe ones are added all the same.
    int AddMultipleRecipients(const char* list, RECIPIENTS_TYPE type = TO);
    int GetRecipient(std::string& address, std::string& name, int index,
                     RECIPIENTS_TYPE type = TO) const;
    int GetNumRecipients(RECIPIENTS_TYPE type = TO) const;
    void AddHeaderLine(const char* line);
    void SetReplyTo(const char* address) { m_sReplyTo = address; }
    void SetErrorsTo(const char* address) { m_sErrorsTo = address; }
    void SetFrom(const char* address) { m_sFrom = address; }
    void SetSubject(const char* subject) { m_sSubject = subject; }
    void SetBody(const char* body) { m_sBody = body; }
    void SetMailer(const char* mailer) { m_sMailer = mailer; }
    void SetDateTime(std::time_t when) { m_tDateTime = when; }
    void SetCharsPerLine(int chars) { m_nCharsPerLine = chars; }
    int GetCharsPerLine() const { return m_nCharsPerLine; }
    const std::string& GetFrom() const { return m_sFrom; }

    void FormatMessage();
    const std::string& GetHeader() const { return m_sHeader; }
    // The body after FormatMessage, in the order it is sent.
    const std::vector<MailBodyPiece>& GetBodyPieces() const { return m_body; }
    // The header and body as one text (files encoded); for tests and small
    // messages.
    std::string GetFormattedText() const;

    // True for an address that is safe to put between angle brackets.
    static bool IsSafeAddress(const std::string& address);
    // `value` with CR, LF and other control characters turned into spaces.
    static std::string HeaderSafe(const std::string& value);

  protected:
    virtual void prepare_header();
    virtual void prepare_body();
    virtual void end_header();
    virtual void start_header();
    virtual void add_header_line(const std::string& line);

    std::string RecipientLine(RECIPIENTS_TYPE type, std::size_t prefixLength) const;
    // `text` with every line ended by CR LF.
    static std::string WithCrLf(const std::string& text);

    std::string m_sFrom;
    std::string m_sSubject;
    std::string m_sMailer = "ZK Mail";
    std::string m_sHeader;
    std::string m_sErrorsTo;
    std::string m_sReplyTo;
    std::time_t m_tDateTime;
    int m_nCharsPerLine = kDefaultCharsPerLine;
    std::string m_sBody;
    std::vector<MailBodyPiece> m_body;

  private:
    struct Recipient {
        std::string address;
        std::string name;
    };
    std::vector<Recipient> m_recipients[3];
    std::vector<std::string> m_extraHeaderLines;
};
