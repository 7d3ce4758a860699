#pragma once
// The SOAP 1.1 messages of the remote schedule service: RPC style with
// encoded parameters in the namespace "urn:SchedulerSoapService". Requests
// and replies are built here and parsed here, on both sides of the wire.
//
// Parsing refuses any DOCTYPE (no entity of any kind is ever expanded) and
// messages over kMaxSoapMessageBytes, so a hostile peer costs little memory.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace soap {

inline constexpr const char* kServiceNamespace = "urn:SchedulerSoapService";
inline constexpr const char* kEnvelopeNamespace = "http://schemas.xmlsoap.org/soap/envelope/";
inline constexpr const char* kEncodingNamespace = "http://schemas.xmlsoap.org/soap/encoding/";
// The largest message either side reads. The text form of a schedule takes
// three characters for each archived byte, so this carries schedules of up
// to about 21 MB archived (tens of thousands of tasks).
inline constexpr std::size_t kMaxSoapMessageBytes = std::size_t{64} << 20;

enum class ParamType { kInt, kBool, kString };

struct Param {
    std::string name;
    ParamType type = ParamType::kString;
    std::string text;  // the value as it stands in the message
};

Param IntParam(std::string name, int value);
Param StringParam(std::string name, std::string value);
Param BoolParam(std::string name, bool value);

// A call as the service receives it.
struct Call {
    std::string method;
    std::vector<Param> params;  // type is kString for parsed ones: the text as sent
    // The text of the parameter with that name; null when missing.
    const std::string* Find(std::string_view name) const;
};

std::string BuildRequest(std::string_view method, const std::vector<Param>& params);
// "<method>Response" with one element "return" of the given type.
std::string BuildReply(std::string_view method, const Param& result);
// faultcode "soap:Client" (the caller's fault) or "soap:Server".
std::string BuildFault(bool clientFault, std::string_view text);

// Reads a request; false with a reason for anything that is not one SOAP 1.1
// envelope whose body holds one call in the service's namespace.
bool ParseRequest(std::string_view body, Call& call, std::string& error);
// Reads the reply to `method`: the text of its first result element. A SOAP
// fault is a failure whose reason is the fault's text.
bool ParseReply(std::string_view body, std::string_view method, std::string& result,
                std::string& error);

// The typed values of message texts: xsd:int (32 bits, optional sign,
// blanks around allowed) and xsd:boolean ("true", "false", "1", "0").
bool ParseInt(std::string_view text, int& value);
bool ParseBool(std::string_view text, bool& value);

}  // namespace soap
