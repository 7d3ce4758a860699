/*
 * Serves the daemon's schedule over SOAP. Parts holds the service and the HTTP server built on it.
 * Start requires a control secret, sets the listen address and TLS files, attaches the scheduler
 * and starts the server. Serve swaps in a new scheduler after a reload, and Stop shuts the server
 * and then detaches the scheduler; the destructor calls Stop.
 */
#include "soap_serving.h"

#include "report.h"
#include "scheduler/remote/control_secret.h"
#include "scheduler/remote/soap_client.h"
#include "scheduler/remote/soap_http_server.h"
#include "scheduler/remote/soap_service.h"

namespace tidewatch {

struct SoapServing::Parts {
    soap::Service service;
    // Declared after service, so it is constructed after the service it refers to and destroyed
    // before it.
    soap::HttpServer server{service};
};

SoapServing::SoapServing() : m_parts(std::make_unique<Parts>()) {}

SoapServing::~SoapServing() {
    Stop();
}

bool SoapServing::Start(const Options& options, CScheduler& scheduler) {
    std::string secret;
    std::string error;
    // Never an open service: without a password nobody could be told apart.
    if (!LoadControlSecret(secret, error)) {
        Complain("Not serving over SOAP: " + error + " (set the control password first)");
        return false;
    }
    soap::ServerOptions listen;
    listen.port = soap::kDefaultPort;
    soap::ParseListenAddress(options.soapAddress, listen);
    listen.certificateFile = options.soapCertificate;
    listen.keyFile = options.soapKey;
    m_parts->service.SetScheduler(&scheduler);
    m_parts->service.SetCallObserver(
        [](const soap::Call& call) { Say("SOAP call " + call.method); });
    if (!m_parts->server.Start(listen, error)) {
        Complain("Not serving over SOAP: " + error);
        return false;
    }
    // A colon marks an IPv6 address, which the URL must put in brackets, as in [::1]:port.
    const bool v6 = listen.address.find(':') != std::string::npos;
    Say(std::string("Serving the schedule over SOAP at ") +
        (listen.certificateFile.empty() ? "http://" : "https://") +
        (v6 ? "[" + listen.address + "]" : listen.address) + ":" +
        std::to_string(m_parts->server.BoundPort()) + soap::kServicePath);
    return true;
}

void SoapServing::Serve(CScheduler& scheduler) {
    m_parts->service.SetScheduler(&scheduler);
}

void SoapServing::Stop() {
    m_parts->server.Stop();
    m_parts->service.SetScheduler(nullptr);
}

}  // namespace tidewatch
