// The description of the service that SOAP toolkits read to make a client:
// RPC style, encoded parameters, one operation for each method.
#include <string>
#include <utility>
#include <vector>

#include "common/markup_escape.h"
#include "scheduler/remote/soap_http_server.h"

namespace soap {
namespace {

// One row of the service description: the method name, its parameters in order as name and XML
// Schema type pairs, and the type of its return part. The parameter names are the ones the service
// looks up with Call::Find.
struct Operation {
    const char* name;
    std::vector<std::pair<const char*, const char*>> inputs;  // name, XML Schema type
    const char* result;
};

// The table is built once, on first use, and every section of the description walks it in this
// order.
const std::vector<Operation>& Operations() {
    static const std::vector<Operation> operations = {
        {"Read", {}, "xsd:string"},
        {"Write", {{"bstrScheduler", "xsd:string"}}, "xsd:boolean"},
        {"ReadTask", {{"lTaskId", "xsd:int"}}, "xsd:string"},
        {"WriteTask", {{"lTaskId", "xsd:int"}, {"bstrTask", "xsd:string"}}, "xsd:boolean"},
        {"DeleteTask", {{"lTaskId", "xsd:int"}}, "xsd:boolean"},
        {"RunTask", {{"lTaskId", "xsd:int"}}, "xsd:boolean"},
        {"Start", {}, "xsd:boolean"},
        {"Stop", {}, "xsd:boolean"},
        {"Pause", {}, "xsd:boolean"},
        {"Continue", {}, "xsd:boolean"},
        {"IsRunning", {}, "xsd:boolean"},
        {"IsPaused", {}, "xsd:boolean"},
        {"Clear", {}, "xsd:boolean"},
        {"SetPassword",
         {{"bstrPassword", "xsd:string"}, {"bstrNewPassword", "xsd:string"}},
         "xsd:boolean"},
    };
    return operations;
}

// For ReadTask this writes a ReadTaskIn message with a part lTaskId of type xsd:int, and a
// ReadTaskOut message with a single part named "return", the element name BuildReply writes.
void AppendMessages(std::string& out, const Operation& operation) {
    out += "<message name=\"" + std::string(operation.name) + "In\">";
    for (const auto& [name, type] : operation.inputs)
        out += "<part name=\"" + std::string(name) + "\" type=\"" + type + "\"/>";
    out += "</message><message name=\"" + std::string(operation.name) + "Out\">";
    out += "<part name=\"return\" type=\"" + std::string(operation.result) + "\"/></message>\n";
}

void AppendBinding(std::string& out, const Operation& operation) {
    const std::string body =
        "<soap:body use=\"encoded\" namespace=\"urn:SchedulerSoapService\""
        " encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"/>";
    // soapAction is "#" plus the method name, which ActionMethod in the service reduces back to
    // the bare name.
    out += "<operation name=\"" + std::string(operation.name) + "\"><soap:operation soapAction=\"#";
    out += std::string(operation.name) + "\" style=\"rpc\"/><input>" + body + "</input><output>";
    out += body + "</output></operation>\n";
}

}  // namespace

std::string ServiceDescription(const std::string& endpointUrl) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<definitions name=\"SchedulerSoapService\" targetNamespace=\"urn:SchedulerSoapService\""
        " xmlns:tns=\"urn:SchedulerSoapService\" xmlns=\"http://schemas.xmlsoap.org/wsdl/\""
        " xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\""
        " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n";
    // WSDL puts messages, the port type and the binding in separate sections, so the table is
    // walked three times, once for each.
    for (const Operation& operation : Operations()) AppendMessages(out, operation);
    out += "<portType name=\"SchedulerSoapServicePortType\">\n";
    for (const Operation& operation : Operations()) {
        out += "<operation name=\"" + std::string(operation.name) + "\"><input message=\"tns:";
        out += std::string(operation.name) + "In\"/><output message=\"tns:" + operation.name +
               "Out\"/></operation>\n";
    }
    out +=
        "</portType>\n<binding name=\"SchedulerSoapServiceBinding\""
        " type=\"tns:SchedulerSoapServicePortType\"><soap:binding style=\"rpc\""
        " transport=\"http://schemas.xmlsoap.org/soap/http\"/>\n";
    for (const Operation& operation : Operations()) AppendBinding(out, operation);
    out +=
        "</binding>\n<service name=\"SchedulerSoapService\"><port"
        " name=\"SchedulerSoapServicePort\" binding=\"tns:SchedulerSoapServiceBinding\">"
        "<soap:address location=\"";
    // The URL is built from the caller's Host header, so it is escaped before it goes into the
    // attribute.
    out += EscapeMarkup(endpointUrl);
    out += "\"/></port></service>\n</definitions>\n";
    return out;
}

}  // namespace soap
