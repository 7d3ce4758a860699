// SOAP messages arrive from the network on both sides: requests at the
// service, replies at the client. Whatever parses must build again and parse
// back to the same call or result.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "scheduler/remote/soap_envelope.h"
#include "scheduler/remote/soap_http_server.h"
#include "scheduler/remote/soap_service.h"

namespace {

void CheckRequest(std::string_view text) {
    soap::Call call;
    std::string error;
    if (!soap::ParseRequest(text, call, error)) return;
    soap::Call again;
    if (!soap::ParseRequest(soap::BuildRequest(call.method, call.params), again, error))
        std::abort();
    if (again.method != call.method || again.params.size() != call.params.size()) std::abort();
    for (std::size_t i = 0; i < call.params.size(); ++i)
        if (again.params[i].name != call.params[i].name ||
            again.params[i].text != call.params[i].text)
            std::abort();
    int number = 0;
    bool flag = false;
    for (const soap::Param& param : call.params) {
        soap::ParseInt(param.text, number);
        soap::ParseBool(param.text, flag);
    }
}

void CheckReply(std::string_view text) {
    for (const char* method : {"Read", "ReadTask", "Write"}) {
        std::string result;
        std::string error;
        if (!soap::ParseReply(text, method, result, error)) continue;
        std::string again;
        if (!soap::ParseReply(soap::BuildReply(method, soap::StringParam("return", result)), method,
                              again, error) ||
            again != result)
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckRequest(text);
    CheckReply(text);
    // The service without a schedule: every request reaches a fault.
    static soap::Service service;
    const soap::Reply reply = service.Handle("", text);
    if (reply.status != soap::kStatusFault) std::abort();
    soap::ServerOptions options;
    soap::ParseListenAddress(std::string(text.substr(0, 64)), options);
    return 0;
}
