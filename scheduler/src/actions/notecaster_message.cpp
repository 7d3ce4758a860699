/*
 * Sends the translated message, converted from its markup, as one datagram to the Notecaster port
 * of the translated computer name. The result is kSent or kSendFailed. On failure the reason is
 * kept in m_strProblem, logged, and returned as the result string.
 */
#include "scheduler/actions/notecaster_message.h"

#include "common/notecaster_link.h"

VESK_IMPLEMENT_SERIAL(CNotecasterMessage, CBaseAction, 1);

namespace {

// Shown in the description and in error text when no computer is named.
constexpr const char* kThisComputer = "localhost";

}  // namespace

CNotecasterMessage::CNotecasterMessage(const CNotecasterMessage& other)
    : CBaseAction(other), m_strComputer(other.m_strComputer), m_strMessage(other.m_strMessage) {}

CNotecasterMessage& CNotecasterMessage::operator=(const CNotecasterMessage& other) {
    if (this != &other) {
        CBaseAction::operator=(other);
        m_strComputer = other.m_strComputer;
        m_strMessage = other.m_strMessage;
    }
    return *this;
}

std::string CNotecasterMessage::GetDescription() const {
    return "Send message to " + (m_strComputer.empty() ? kThisComputer : m_strComputer) +
           " running Notecaster";
}

std::string CNotecasterMessage::GetLastResultAsString() const {
    if (m_dwResult == kNotRun) return "None";
    return m_dwResult == kSent ? "Success" : m_strProblem;
}

void CNotecasterMessage::Serialize(CArchive& ar) {
    ar.SerializeClass(CBaseAction::classCBaseAction);
    CBaseAction::Serialize(ar);
    ar.Version(1);
    ar.String(m_strComputer);
    ar.String(m_strMessage);
}

void CNotecasterMessage::Run() {
    const std::string computer = TranslateString(m_strComputer, false);
    // The peer reads a zero-terminated text.
    std::string datagram = ConvertNotecasterMarkup(TranslateString(m_strMessage, false));
    // Adds the terminator the peer expects, since a std::string's length does not count one.
    datagram.push_back('\0');
    std::string error;
    if (SendDatagram(computer, NotecasterPort(), datagram, error)) {
        m_dwResult = kSent;
        // Clears the last failure, so the result string does not show an old reason.
        m_strProblem.clear();
        return;
    }
    m_dwResult = kSendFailed;
    m_strProblem = "Error sending Notecaster message to " +
                   (computer.empty() ? std::string(kThisComputer) : computer) + ": " + error;
    LogError(m_strProblem);
}
