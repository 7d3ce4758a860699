#pragma once
// CMailTrigger: fires when the number of messages in a POP3 mailbox differs
// from the number noted at the last check and is not 0. After loading,
// creation or Reset its first check only notes the number, so mail already
// waiting does not fire. Stored after the CBaseTimedTrigger layer and its
// version integer 1: MailServer, Login, Password (as entered). In memory the
// password is kept scrambled with the user's key, when it can be. The
// server is asked on a thread of its own; the loop only collects the answer.
#include <string>

#include "scheduler/triggers/off_loop_check.h"
#include "scheduler/triggers/timed_trigger.h"

class CMailTrigger : public CBaseTimedTrigger {
    VESK_DECLARE_SERIAL(CMailTrigger)
  public:
    CMailTrigger();
    std::string GetFrequencyAsString() const override { return "Mail"; }
    std::unique_ptr<CBaseTrigger> Clone() const override {
        return std::make_unique<CMailTrigger>(*this);
    }
    // Starts a check when one is due; true when a finished check fires.
    bool IsTriggered() override;
    // One whole check, waiting for the server.
    bool CheckTrigger() override;
    void CancelCheck() override { m_check.Abandon(); }
    bool IsCheckRunning() const { return m_check.IsRunning(); }
    // The next check notes the number again.
    void Reset();
    void Serialize(CArchive& ar) override;

    const std::string& GetMailServer() const { return m_strMailServer; }
    void SetMailServer(const std::string& server) { m_strMailServer = server; }
    const std::string& GetLogin() const { return m_strLogin; }
    void SetLogin(const std::string& login) { m_strLogin = login; }
    std::string GetPassword() const;
    void SetPassword(const std::string& password);

  private:
    sched::OffLoopCheck::Work MakeCheck() const;
    bool Conclude(const sched::CheckAnswer& answer);

    std::string m_strMailServer;
    std::string m_strLogin;
    // Scrambled (EncryptPassword) unless m_bPasswordPlain.
    std::string m_strPassword;
    bool m_bPasswordPlain = false;
    bool m_bNoteFirst = true;
    bool m_bCheckAtOnce = true;
    unsigned long m_nNotedCount = 0;
    sched::OffLoopCheck m_check;
};
