/*
 * Serves a sample schedule over SOAP on loopback for one test, and posts raw HTTP requests through
 * libcurl. The constructor stores the control secret, saves the sample schedule to a temporary
 * file, opens that file as the live scheduler, connects the scheduler and a call recorder to the
 * service, and starts the HTTP server. The destructor stops the server before it stops the
 * scheduler's thread and waits for running tasks. The call observer and the test share the list of
 * method names, and each side reaches it only under m_mutex.
 */
#include "soap_fixture.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include "schedule_fixture.h"
#include "scheduler/remote/control_secret.h"
#include "scheduler/remote/soap_client.h"

namespace testsupport {

ServedSchedule::ServedSchedule(const std::string& address)
    : m_file(m_dir.File("served.tdw")),
      m_host(address.find(':') == std::string::npos ? address : "[" + address + "]") {
    std::string error;
    EXPECT_TRUE(StoreControlSecret(kSoapSecret, error)) << error;
    EXPECT_EQ(MakeSampleSchedule()->SaveAs(m_file), 1);
    m_live = std::make_unique<CScheduler>();
    EXPECT_EQ(m_live->Open(m_file), 1) << m_live->GetLastErrorText();
    m_service.SetScheduler(m_live.get());
    m_service.SetCallObserver([this](const soap::Call& call) {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(call.method);
    });
    soap::ServerOptions options;  // any free port
    options.address = address;
    // Started() later reports m_port != 0, so a server that failed to start shows there as well as
    // in this expectation.
    EXPECT_TRUE(m_server.Start(options, error)) << error;
    m_port = m_server.BoundPort();
}

// The server goes first so that no request reaches the scheduler while its thread is being stopped
// and its tasks are waited for.
ServedSchedule::~ServedSchedule() {
    m_server.Stop();
    m_live->StopThread();
    m_live->WaitForRunningTasks(10000);
}

std::string ServedSchedule::Url() const {
    return "http://" + m_host + ":" + std::to_string(m_port) + soap::kServicePath;
}

std::vector<std::string> ServedSchedule::Calls() {
    std::lock_guard lock(m_mutex);
    return m_calls;
}

void ServedSchedule::ForgetCalls() {
    std::lock_guard lock(m_mutex);
    m_calls.clear();
}

namespace {
// libcurl write callback: appends size * count bytes to the string passed as WRITEDATA and returns
// that full count, because libcurl ends the transfer as failed if the callback takes less.
std::size_t Keep(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}
}  // namespace

RawReply PostRaw(const std::string& url, const std::string& user, const std::string& password,
                 const std::string& soapAction, const std::string& body) {
    RawReply reply;
    CURL* curl = curl_easy_init();
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: text/xml; charset=utf-8");
    if (!soapAction.empty())
        headers = curl_slist_append(headers, ("SOAPAction: " + soapAction).c_str());
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    if (!user.empty()) {  // else no credentials at all
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 60000L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Keep);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
    // The status stays 0 when the transfer fails, for example on a refused connection or after the
    // 60000 ms time-out, so tests see 0 rather than an HTTP code.
    if (curl_easy_perform(curl) == CURLE_OK)
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return reply;
}

}  // namespace testsupport
