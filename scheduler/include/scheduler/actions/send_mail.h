#pragma once
// CSendMail: builds a MIME message from its (translated) fields and sends it
// through SMTP. To, Cc and Bcc are lists ("a@x, Name <b@y>; c@z"); every
// attachment is a base64 part. A message with an unsafe address or an
// attachment that cannot be read is not sent at all: the result says why.
//
// The SMTP session stays open after a message, so that the next Run to the
// same server (a macro sending a batch) skips the connection, greeting, TLS
// and login; libcurl checks that it is still alive before it is used again
// and drops it after two idle minutes. It closes with the action.
#include <atomic>
#include <mutex>
#include <vector>

#include "scheduler/actions/base_action.h"

class CSMTP;

class CSendMail : public CBaseAction {
    VESK_DECLARE_SERIAL(CSendMail)
  public:
    enum Result : std::uint32_t {
        kSuccess = 0,
        kConnectFailure = 1,
        kSendFailure = 2,
        kDisconnectFailure = 3
    };
    static constexpr unsigned kSmtpPort = 25;

    CSendMail();
    ~CSendMail() override;
    CSendMail(const CSendMail& other);
    CSendMail& operator=(const CSendMail& other);

    std::string GetTypeAsString() const override { return "Send Email Message"; }
    std::string GetDescription() const override {
        return "Send Email message from: " + m_strFrom + " to: " + m_strTo;
    }
    std::unique_ptr<CBaseAction> Clone() const override {
        return std::make_unique<CSendMail>(*this);
    }
    std::uint32_t GetLastResult() const override { return m_dwResult; }
    std::string GetLastResultAsString() const override {
        return m_dwResult == kSuccess ? "Success" : m_strResult;
    }
    void Serialize(CArchive& ar) override;
    void Run() override;
    int IsRunning() const override { return m_bRunning.load() ? 1 : 0; }
    void Cancel() override { Stop(); }
    // Ends a running send (from another thread).
    virtual void Stop();
    // True when the last Run failed because mail cannot be sent here at all.
    bool TransportMissing() const { return m_bTransportMissing; }

    void SetFrom(const std::string& text) { m_strFrom = text; }
    void SetTo(const std::string& text) { m_strTo = text; }
    void SetCc(const std::string& text) { m_strCc = text; }
    void SetBcc(const std::string& text) { m_strBcc = text; }
    void SetSubject(const std::string& text) { m_strSubject = text; }
    void SetBody(const std::string& text) { m_strBody = text; }
    void SetServer(const std::string& text) { m_strServer = text; }
    void SetErrorsTo(const std::string& text) { m_strErrorsTo = text; }
    void SetReplyTo(const std::string& text) { m_strReplyTo = text; }
    void SetAttachments(const std::vector<std::string>& files) { m_attachments = files; }
    void AddAttachment(const std::string& file) { m_attachments.push_back(file); }
    void ClearAttachments() { m_attachments.clear(); }
    const std::string& GetFrom() const { return m_strFrom; }
    const std::string& GetTo() const { return m_strTo; }
    const std::string& GetCc() const { return m_strCc; }
    const std::string& GetBcc() const { return m_strBcc; }
    const std::string& GetSubject() const { return m_strSubject; }
    const std::string& GetBody() const { return m_strBody; }
    const std::string& GetServer() const { return m_strServer; }
    const std::string& GetErrorsTo() const { return m_strErrorsTo; }
    const std::string& GetReplyTo() const { return m_strReplyTo; }
    const std::vector<std::string>& GetAttachments() const { return m_attachments; }

  private:
    void CopyFields(const CSendMail& other);
    void Finish(Result result, const std::string& text);
    bool Compose(class CMIMEMessage& message);
    void Deliver(CMIMEMessage& message);

    std::string m_strFrom;
    std::string m_strTo;
    std::string m_strCc;
    std::string m_strBcc;
    std::string m_strSubject;
    std::string m_strBody;
    std::string m_strServer;
    std::string m_strErrorsTo;
    std::string m_strReplyTo;
    std::vector<std::string> m_attachments;
    std::uint32_t m_dwResult = kSuccess;
    std::string m_strResult;
    bool m_bTransportMissing = false;
    std::atomic<bool> m_bRunning{false};
    std::mutex m_activeMutex;
    CSMTP* m_pActive = nullptr;
    std::unique_ptr<CSMTP> m_smtp;
    std::string m_smtpServer;
};
