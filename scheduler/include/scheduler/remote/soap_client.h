#pragma once
// One SOAP endpoint of the remote schedule service: each call is an HTTP
// POST of one envelope, with the SOAPAction "#<method>" and HTTP Basic
// authentication as "admin". A call blocks until answered, until the
// time-out, or until a stop is requested (platform::RequestStop).
#include <string>
#include <vector>

#include "scheduler/remote/soap_envelope.h"

namespace soap {

inline constexpr int kDefaultTimeoutMs = 10000;
inline constexpr const char* kUserName = "admin";
// The reply to a caller whose address still owes a wait for its wrong
// passwords (Retry-After says how long): its password is not tried.
inline constexpr long kStatusTooManyWrongPasswords = 429;
// The service's path on the machine that runs it.
inline constexpr const char* kServicePath = "/Invoke?Handler=Scheduler";

class Client {
  public:
    Client(std::string url, std::string password, int timeoutMs = kDefaultTimeoutMs);

    // The text of the result; false with a reason on a transport failure,
    // an HTTP error, a SOAP fault or a reply that is not the method's.
    bool Invoke(const std::string& method, const std::vector<Param>& params, std::string& result,
                std::string& error) const;
    // The same for a method whose result is a boolean.
    bool InvokeBool(const std::string& method, const std::vector<Param>& params, bool& result,
                    std::string& error) const;

    const std::string& GetUrl() const { return m_url; }
    void SetPassword(std::string password) { m_password = std::move(password); }
    const std::string& GetPassword() const { return m_password; }
    // For HTTPS: a file of certificates to trust (a service's own
    // self-signed one); empty trusts the system's.
    void SetTrustedCertificates(std::string file) { m_caFile = std::move(file); }

  private:
    void SetTransferOptions(void* handle) const;
    // False with the reason unless the transfer brought an answer to parse.
    static bool Answered(const std::string& method, int code, bool tooLarge, long status,
                         std::string& error);

    std::string m_url;
    std::string m_password;
    std::string m_caFile;
    int m_timeoutMs;
};

}  // namespace soap
