#pragma once
// CMIMEMessage: a multipart/mixed message. The body text becomes the first
// text/plain part; each added part is written by the agent of its content
// type: text as it is, a file as base64 read while the message is sent.
#include <string>
#include <vector>

#include "common/mail_message.h"

class CMIMEMessage : public CMailMessage {
  public:
    enum CONTENT_TYPE { TEXT_PLAIN = 0, APPLICATION_OCTETSTREAM = 1 };
    enum ENCODING { _7BIT = 0, BASE64 = 1 };

    static constexpr const char* kContentType = "multipart/mixed";
    static constexpr const char* kBoundary = "ZK_MAIL_PaRt_BoUnDaRy_05151998";
    static constexpr const char* kPreamble = "This is a multi-part message in MIME format.";

    // False (nothing added) for an unknown content type, or a path that is
    // not a readable regular file (the reason in LastPartProblem).
    int AddMIMEPart(const char* content, int contentType = APPLICATION_OCTETSTREAM,
                    const char* parameters = "", int encoding = BASE64, int contentIsPath = 1);
    const std::string& LastPartProblem() const { return m_lastPartProblem; }

  protected:
    void prepare_header() override;
    void prepare_body() override;

  private:
    struct Part {
        std::string content;
        int contentType = TEXT_PLAIN;
        std::string parameters;
        int encoding = _7BIT;
        int contentIsPath = 0;
    };
    void AppendText(const std::string& text);
    void AppendBoundary();
    void AppendTextPart(const Part& part);
    void AppendBinaryPart(const Part& part);

    std::vector<Part> m_parts;
    std::string m_lastPartProblem;
};
