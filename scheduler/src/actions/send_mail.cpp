#include "scheduler/actions/send_mail.h"

#include "common/mime_message.h"
#include "common/smtp.h"

VESK_IMPLEMENT_SERIAL(CSendMail, CBaseAction, 1);

CSendMail::CSendMail() = default;

CSendMail::~CSendMail() = default;

CSendMail::CSendMail(const CSendMail& other) : CBaseAction(other) {
    CopyFields(other);
}

CSendMail& CSendMail::operator=(const CSendMail& other) {
    if (this != &other) {
        CBaseAction::operator=(other);
        CopyFields(other);
    }
    return *this;
}

void CSendMail::CopyFields(const CSendMail& other) {
    m_strFrom = other.m_strFrom;
    m_strTo = other.m_strTo;
    m_strCc = other.m_strCc;
    m_strBcc = other.m_strBcc;
    m_strSubject = other.m_strSubject;
    m_strBody = other.m_strBody;
    m_strServer = other.m_strServer;
    m_strErrorsTo = other.m_strErrorsTo;
    m_strReplyTo = other.m_strReplyTo;
    m_attachments = other.m_attachments;
}

void CSendMail::Serialize(CArchive& ar) {
    ar.SerializeClass(CBaseAction::classCBaseAction);
    CBaseAction::Serialize(ar);
    ar.Version(1);
    for (std::string* field : {&m_strFrom, &m_strTo, &m_strCc, &m_strBcc, &m_strSubject, &m_strBody,
                               &m_strServer, &m_strErrorsTo, &m_strReplyTo})
        ar.String(*field);
    ar.StringList(m_attachments);
}

void CSendMail::Finish(Result result, const std::string& text) {
    m_dwResult = result;
    m_strResult = result == kSuccess ? "Success" : text;
    if (result != kSuccess) LogError(text);
}

bool CSendMail::Compose(CMIMEMessage& message) {
    message.SetFrom(TranslateString(m_strFrom, false).c_str());
    message.SetSubject(TranslateString(m_strSubject, false).c_str());
    message.SetBody(TranslateString(m_strBody, false).c_str());
    const std::string replyTo = TranslateString(m_strReplyTo, false);
    const std::string errorsTo = TranslateString(m_strErrorsTo, false);
    if (!replyTo.empty()) message.SetReplyTo(replyTo.c_str());
    if (!errorsTo.empty()) message.SetErrorsTo(errorsTo.c_str());
    const std::pair<const std::string*, RECIPIENTS_TYPE> lists[] = {
        {&m_strTo, TO}, {&m_strCc, CC}, {&m_strBcc, BCC}};
    for (const auto& [list, type] : lists) {
        const std::string text = TranslateString(*list, false);
        if (!message.AddMultipleRecipients(text.c_str(), type)) {
            Finish(kSendFailure,
                   "Invalid recipient address in \"" + CMailMessage::HeaderSafe(text) + "\"");
            return false;
        }
    }
    for (const std::string& file : m_attachments) {
        if (!message.AddMIMEPart(TranslateString(file, false).c_str())) {
            Finish(kSendFailure, message.LastPartProblem());
            return false;
        }
    }
    return true;
}

void CSendMail::Deliver(CMIMEMessage& message) {
    const std::string server = TranslateString(m_strServer, false);
    if (!m_smtp || m_smtpServer != server) {
        m_smtp = std::make_unique<CSMTP>(server.c_str(), kSmtpPort);
        m_smtpServer = server;
    }
    CSMTP& smtp = *m_smtp;
    {
        std::lock_guard lock(m_activeMutex);
        m_pActive = &smtp;
    }
    Result result = kSuccess;
    if (!smtp.Connect())
        result = kConnectFailure;
    else if (!smtp.SendMessage(&message))
        result = smtp.ConnectFailed() ? kConnectFailure : kSendFailure;
    {
        std::lock_guard lock(m_activeMutex);
        m_pActive = nullptr;
    }
    m_bTransportMissing = smtp.TransportMissing();
    for (const std::string& refused : smtp.GetRefusedRecipients())
        LogError("Recipient refused: " + refused);
    Finish(result, smtp.GetLastError());
    // A failed session starts afresh next time.
    if (result != kSuccess) m_smtp.reset();
}

void CSendMail::Run() {
    m_bRunning = true;
    m_bTransportMissing = false;
    CMIMEMessage message;
    if (Compose(message)) Deliver(message);
    m_bRunning = false;
}

void CSendMail::Stop() {
    std::lock_guard lock(m_activeMutex);
    if (m_pActive) m_pActive->Cancel();
}
