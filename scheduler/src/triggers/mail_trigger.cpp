/*
 * Polls a POP3 mailbox on a background check and fires when the message count changes to a nonzero
 * value. IsTriggered starts a check through m_check when one is due, and on later visits takes its
 * answer, which Conclude compares with the noted count. CheckTrigger abandons any check in flight
 * and runs one in place. The first answer after loading or Reset only notes the count.
 */
#include "scheduler/triggers/mail_trigger.h"

#include "common/password_scramble.h"
#include "common/pop3_client.h"

VESK_IMPLEMENT_SERIAL(CMailTrigger, CBaseTimedTrigger, 1);

namespace {

// This is the default number of minutes between checks.
constexpr int kMailCheckMinutes = 5;

}  // namespace

CMailTrigger::CMailTrigger() {
    SetCheckInterval(COleDateTimeSpan(0, 0, kMailCheckMinutes, 0));
}

void CMailTrigger::SetPassword(const std::string& password) {
    std::string scrambled;
    // A password the scrambler refuses (too long, no key) stays as entered.
    m_bPasswordPlain = password.empty() || !EncryptPassword(password, scrambled);
    m_strPassword = m_bPasswordPlain ? password : scrambled;
}

std::string CMailTrigger::GetPassword() const {
    if (m_bPasswordPlain) return m_strPassword;
    std::string password;
    DecryptPassword(m_strPassword, password);
    return password;
}

void CMailTrigger::Reset() {
    m_check.Abandon();
    m_bNoteFirst = true;
    m_bCheckAtOnce = true;
}

sched::OffLoopCheck::Work CMailTrigger::MakeCheck() const {
    // Server, login and password are read now and captured by value, so the background check works
    // on copies while the trigger may change.
    return [server = TranslateString(m_strMailServer, false),
            login = TranslateString(m_strLogin, false), password = GetPassword()] {
        CPOP3Client client;
        unsigned long count = 0;
        const bool ok = client.OpenConnection(server.c_str(), login.c_str(), password.c_str()) &&
                        client.TotalMessages(count);
        client.CloseConnection();
        return sched::CheckAnswer{ok ? static_cast<long long>(count) : 0, !ok};
    };
}

bool CMailTrigger::Conclude(const sched::CheckAnswer& answer) {
    if (answer.failed) {
        LogError("Error connecting to mail server: " + m_strMailServer + " login: " + m_strLogin);
        return false;
    }
    const auto count = static_cast<unsigned long>(answer.value);
    // Example: with 3 noted, an answer of 5 fires, an answer of 0 does not but is noted, and a
    // later 2 fires. A failed answer leaves the noted count as it was.
    const bool fires = !m_bNoteFirst && count != m_nNotedCount && count != 0;
    m_bNoteFirst = false;
    m_nNotedCount = count;
    return fires;
}

bool CMailTrigger::IsTriggered() {
    sched::CheckAnswer answer;
    // While a check runs, each visit only looks for its answer and returns false until that answer
    // arrives.
    if (m_check.IsRunning()) return m_check.Take(answer) && Conclude(answer);
    // The first check after loading or Reset is not kept waiting for the
    // interval; one that failed is retried at the interval like any other.
    const bool due = IsTimeToCheckTrigger();
    if (!due && !m_bCheckAtOnce) return false;
    m_bCheckAtOnce = false;
    m_check.Start(MakeCheck());
    return false;
}

bool CMailTrigger::CheckTrigger() {
    m_check.Abandon();
    return Conclude(MakeCheck()());
}

void CMailTrigger::Serialize(CArchive& ar) {
    ar.SerializeClass(CBaseTimedTrigger::classCBaseTimedTrigger);
    CBaseTimedTrigger::Serialize(ar);
    ar.Version(1);
    ar.String(m_strMailServer);
    ar.String(m_strLogin);
    if (ar.IsStoring()) {
        // The password is stored as GetPassword returns it, and on load it goes back through
        // SetPassword to be scrambled as on entry.
        std::string password = GetPassword();
        ar.String(password);
        return;
    }
    std::string password;
    ar.String(password);
    SetPassword(password);
    m_bNoteFirst = true;
    m_bCheckAtOnce = true;
}
