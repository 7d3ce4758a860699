#pragma once
// A schedule served over SOAP on loopback for one test: the sample schedule
// in a file, the control password set, our HTTP server on a free port, and
// the names of the calls the service received.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "scheduler/remote/soap_http_server.h"
#include "scheduler/remote/soap_service.h"
#include "scheduler/tasks/scheduler.h"
#include "support/isolated_settings.h"
#include "support/temp_dir.h"

namespace testsupport {

inline constexpr const char* kSoapSecret = "tide-s3cret";

class ServedSchedule {
  public:
    // Served on `address` (an IPv4 or IPv6 literal), at a free port.
    explicit ServedSchedule(const std::string& address = "127.0.0.1");
    ~ServedSchedule();

    bool Started() const { return m_port != 0; }
    std::string Url() const;
    CScheduler& Live() { return *m_live; }
    const std::string& File() const { return m_file; }
    std::vector<std::string> Calls();
    void ForgetCalls();
    void StopServing() { m_server.Stop(); }
    soap::Service& Service() { return m_service; }

  private:
    IsolatedSettings m_settings;
    // A proxy from the environment would take the requests elsewhere.
    ScopedEnv m_noProxy{"no_proxy", "*"};
    TempDir m_dir;
    std::string m_file;
    std::unique_ptr<CScheduler> m_live;
    soap::Service m_service;
    soap::HttpServer m_server{m_service};
    std::string m_host;
    unsigned m_port = 0;
    std::mutex m_mutex;
    std::vector<std::string> m_calls;
};

// One POST of `body` as it stands; the HTTP status and the reply.
struct RawReply {
    long status = 0;
    std::string body;
};
RawReply PostRaw(const std::string& url, const std::string& user, const std::string& password,
                 const std::string& soapAction, const std::string& body);

}  // namespace testsupport
