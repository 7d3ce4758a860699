#pragma once
// The remote schedule service: the methods of the SOAP interface carried
// out on a local schedule. Callers are authenticated before they get here
// (soap_http_server.h); SetPassword also checks the current password it is
// given. Changes to the schedule are saved to its file at once.
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "scheduler/remote/soap_envelope.h"

class CScheduler;

namespace soap {

inline constexpr int kStatusOk = 200;
inline constexpr int kStatusFault = 500;

struct Reply {
    int status = kStatusOk;
    std::string body;
};

class Service {
  public:
    // The schedule served; the daemon hands over a new one when it reloads
    // the file. Null refuses every call.
    void SetScheduler(CScheduler* scheduler);

    // Called with each call that was read, before it is carried out (for
    // the daemon's log); on the server's thread.
    void SetCallObserver(std::function<void(const Call& call)> observer);

    // The reply to one request. `soapAction` is the header as sent (empty
    // when missing); when given it must name the method of the body.
    Reply Handle(std::string_view soapAction, std::string_view body);

  private:
    bool Dispatch(CScheduler& scheduler, const Call& call, Param& result, std::string& error);
    bool Control(CScheduler& scheduler, const std::string& method, Param& result);
    bool TaskMethod(CScheduler& scheduler, const Call& call, Param& result, std::string& error);

    std::mutex m_mutex;
    CScheduler* m_scheduler = nullptr;
    std::function<void(const Call& call)> m_observer;
    // Pause and Stop both clear running; this tells them apart for IsPaused.
    bool m_paused = false;
};

}  // namespace soap
