#pragma once
// CLogin: checks a user's password with PAM, as a logon would, and then
// makes the calling (task worker) thread act as that user: its effective
// user, group and groups change, the program's other threads stay as they
// are. It needs root. The identity lasts until the worker thread ends (each
// task run has its own) or RestoreThreadIdentity is called; a second login
// on the same thread replaces the first.
//
// The password is stored as entered. Its translated copy is wiped as soon
// as PAM has answered.
//
// The four stored integers are the logon type (2, interactive), the logon
// provider (0, the default) and two reserved values; they are kept for the
// schedule and do not change what Run does.
//
// Like the other fire-and-forget actions it keeps the base GetLastResult:
// its outcome shows in its result text and the error log.
#include "scheduler/actions/base_action.h"

class CLogin : public CBaseAction {
    VESK_DECLARE_SERIAL(CLogin)
  public:
    static constexpr int kInteractiveLogon = 2;

    CLogin() = default;
    CLogin(const CLogin& other);
    CLogin& operator=(const CLogin& other);

    std::string GetTypeAsString() const override { return "Login"; }
    std::string GetDescription() const override { return "Login the user " + m_strUserName; }
    std::unique_ptr<CBaseAction> Clone() const override { return std::make_unique<CLogin>(*this); }
    std::string GetLastResultAsString() const override;
    void Serialize(CArchive& ar) override;
    void Run() override;

    // The calling thread back to the identity it had before its first
    // login; false when it had none to go back to or the switch failed.
    static bool RestoreThreadIdentity();

    // True once Run has succeeded.
    bool LoggedIn() const { return m_bLoggedIn; }
    void SetUserName(const std::string& text) { m_strUserName = text; }
    void SetPassword(const std::string& text) { m_strPassword = text; }
    void SetDomain(const std::string& text) { m_strDomain = text; }
    void SetLogonType(int value) { m_nLogonType = value; }
    void SetLogonProvider(int value) { m_nLogonProvider = value; }
    void SetReserved(int first, int second) {
        m_nReserved1 = first;
        m_nReserved2 = second;
    }
    const std::string& GetUserName() const { return m_strUserName; }
    const std::string& GetPassword() const { return m_strPassword; }
    const std::string& GetDomain() const { return m_strDomain; }
    int GetLogonType() const { return m_nLogonType; }
    int GetLogonProvider() const { return m_nLogonProvider; }

  private:
    void CopyFields(const CLogin& other);
    void Fail(const std::string& user, const std::string& why);
    bool SwitchTo(const std::string& user);

    std::string m_strUserName;
    std::string m_strPassword;
    std::string m_strDomain;
    int m_nLogonType = kInteractiveLogon;
    int m_nLogonProvider = 0;
    int m_nReserved1 = 0;
    int m_nReserved2 = 0;
    bool m_bRan = false;
    bool m_bLoggedIn = false;
    std::string m_strResult;
};
