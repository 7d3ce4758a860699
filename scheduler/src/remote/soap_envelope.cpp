/*
 * Builds and reads SOAP 1.1 RPC messages as text. BuildRequest, BuildReply and BuildFault wrap
 * encoded parameters in a fixed envelope. ParseRequest and ParseReply hand the raw body to
 * OpenBody, which parses it with pugixml, checks its size, any DOCTYPE and the envelope, and
 * returns the first element of the body. Parsed parameters come back as strings, and ParseInt and
 * ParseBool turn those texts into values afterwards. Elements are matched by local name, and their
 * namespaces are found by walking up the xmlns attributes in scope.
 */
#include "scheduler/remote/soap_envelope.h"

#include <charconv>
#include <cstdint>
#include <pugixml.hpp>

#include "common/markup_escape.h"

namespace soap {
namespace {

// Every built message starts with this prefix and ends with kEnvelopeClose, so the method element
// or fault written between them sits directly inside soap:Body.
constexpr const char* kEnvelopeOpen =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\""
    " xmlns:soapenc=\"http://schemas.xmlsoap.org/soap/encoding/\""
    " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
    " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
    " soap:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><soap:Body>";
constexpr const char* kEnvelopeClose = "</soap:Body></soap:Envelope>";

// kString, and any value not listed here, falls through to xsd:string.
const char* TypeName(ParamType type) {
    switch (type) {
        case ParamType::kInt:
            return "xsd:int";
        case ParamType::kBool:
            return "xsd:boolean";
        case ParamType::kString:
            break;
    }
    return "xsd:string";
}

// Writes the parameter as an element carrying xsi:type. Only the text goes through EscapeMarkup;
// the name is written as it is. For IntParam("lTaskId", 7) the output is <lTaskId
// xsi:type="xsd:int">7</lTaskId>.
void AppendParam(std::string& out, const Param& param) {
    out.append("<").append(param.name).append(" xsi:type=\"").append(TypeName(param.type));
    out.append("\">").append(EscapeMarkup(param.text)).append("</").append(param.name).append(">");
}

// Drops everything up to the first colon, so "soap:Body" and "Body" both give "Body". The view
// points into the node's own name buffer.
std::string_view LocalName(const char* name) {
    const std::string_view full(name);
    const std::size_t colon = full.find(':');
    return colon == std::string_view::npos ? full : full.substr(colon + 1);
}

// The namespace URI of an element, from the xmlns attributes in scope.
std::string_view NamespaceOf(pugi::xml_node node) {
    // A prefixed name looks for xmlns:prefix and an unprefixed one for the default xmlns, first on
    // the node and then on each ancestor, so the nearest declaration wins. With no declaration the
    // result is empty, and the view stays valid only while the document lives.
    const std::string_view full(node.name());
    const std::size_t colon = full.find(':');
    const std::string attribute =
        colon == std::string_view::npos ? "xmlns" : "xmlns:" + std::string(full.substr(0, colon));
    for (pugi::xml_node scope = node; scope; scope = scope.parent()) {
        const pugi::xml_attribute declared = scope.attribute(attribute.c_str());
        if (declared) return declared.value();
    }
    return {};
}

// Skips text, comments and other non-element nodes. An empty node, or one without element
// children, gives an empty node, which tests false.
pugi::xml_node FirstElement(pugi::xml_node parent) {
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element) return child;
    return {};
}

// The text of an element: its character data and CDATA sections.
std::string TextOf(pugi::xml_node element) {
    // Child elements are not descended into, so <a>x<b>y</b>z</a> gives "xz".
    std::string text;
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            text += child.value();
    return text;
}

// The first element of the envelope's body, after every check of the
// envelope itself.
bool OpenBody(std::string_view body, pugi::xml_document& document, pugi::xml_node& content,
              std::string& error) {
    // The size is checked before parsing, so an oversized body is never loaded into the document.
    if (body.size() > kMaxSoapMessageBytes) {
        error = "the message is larger than " + std::to_string(kMaxSoapMessageBytes) + " bytes";
        return false;
    }
    const pugi::xml_parse_result parsed =
        document.load_buffer(body.data(), body.size(), pugi::parse_default | pugi::parse_doctype);
    if (!parsed) {
        error = std::string("the message is not XML: ") + parsed.description();
        return false;
    }
    for (pugi::xml_node child = document.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_doctype) {
            error = "the message has a DOCTYPE, which SOAP does not allow";
            return false;
        }
    }
    const pugi::xml_node envelope = document.document_element();
    if (LocalName(envelope.name()) != "Envelope" || NamespaceOf(envelope) != kEnvelopeNamespace) {
        error = "the message is not a SOAP 1.1 envelope";
        return false;
    }
    pugi::xml_node bodyElement;
    // The loop goes on past a match, so with several Body elements the last one is used. With
    // none, bodyElement stays empty and FirstElement of it is empty too, which gives the error
    // below.
    for (pugi::xml_node child = FirstElement(envelope); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && LocalName(child.name()) == "Body")
            bodyElement = child;
    // content is a handle into document, which is why the caller passes the document in and keeps
    // it alive.
    content = FirstElement(bodyElement);
    if (!content) {
        error = "the SOAP envelope has no body content";
        return false;
    }
    return true;
}

// A missing faultcode or faultstring leaves that part empty, and a repeated one overwrites the
// earlier one.
std::string FaultText(pugi::xml_node fault) {
    std::string code;
    std::string text;
    for (pugi::xml_node child = FirstElement(fault); child; child = child.next_sibling()) {
        if (LocalName(child.name()) == "faultcode") code = TextOf(child);
        if (LocalName(child.name()) == "faultstring") text = TextOf(child);
    }
    return "the service answered with a SOAP fault (" + code + "): " + text;
}

// Whitespace here means space, tab, CR and LF only. An empty or all-whitespace text gives an empty
// view.
std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

Param IntParam(std::string name, int value) {
    return {std::move(name), ParamType::kInt, std::to_string(value)};
}
Param StringParam(std::string name, std::string value) {
    return {std::move(name), ParamType::kString, std::move(value)};
}
Param BoolParam(std::string name, bool value) {
    return {std::move(name), ParamType::kBool, value ? "true" : "false"};
}

// Returns the first parameter with exactly that name, or nullptr. The pointer is into params and
// lasts only while that vector is unchanged.
const std::string* Call::Find(std::string_view name) const {
    for (const Param& param : params)
        if (param.name == name) return &param.text;
    return nullptr;
}

std::string BuildRequest(std::string_view method, const std::vector<Param>& params) {
    std::string out = kEnvelopeOpen;
    out.append("<snp:").append(method).append(" xmlns:snp=\"").append(kServiceNamespace);
    out.append("\">");
    for (const Param& param : params) AppendParam(out, param);
    out.append("</snp:").append(method).append(">").append(kEnvelopeClose);
    return out;
}

// The reply element is the method name plus "Response". The result is always written under the
// name "return", whatever result.name holds.
std::string BuildReply(std::string_view method, const Param& result) {
    std::string out = kEnvelopeOpen;
    out.append("<snp:").append(method).append("Response xmlns:snp=\"").append(kServiceNamespace);
    out.append("\">");
    AppendParam(out, Param{"return", result.type, result.text});
    out.append("</snp:").append(method).append("Response>").append(kEnvelopeClose);
    return out;
}

// clientFault picks soap:Client, otherwise soap:Server. The text is escaped and the code is fixed.
std::string BuildFault(bool clientFault, std::string_view text) {
    std::string out = kEnvelopeOpen;
    out.append("<soap:Fault><faultcode>").append(clientFault ? "soap:Client" : "soap:Server");
    out.append("</faultcode><faultstring>").append(EscapeMarkup(text));
    out.append("</faultstring></soap:Fault>").append(kEnvelopeClose);
    return out;
}

bool ParseRequest(std::string_view body, Call& call, std::string& error) {
    pugi::xml_document document;
    pugi::xml_node content;
    if (!OpenBody(body, document, content, error)) return false;
    // Only the method element has to be in kServiceNamespace; its parameter elements are taken in
    // whatever namespace they have.
    if (NamespaceOf(content) != kServiceNamespace) {
        error = "the call is not in the namespace " + std::string(kServiceNamespace);
        return false;
    }
    call.method = std::string(LocalName(content.name()));
    // call.method is set before the parameters are checked, so on a false return call may be
    // partly filled.
    call.params.clear();
    for (pugi::xml_node child = FirstElement(content); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        // Every parameter is kept as a StringParam whatever its xsi:type. A child that has its own
        // element children is refused rather than flattened.
        if (FirstElement(child)) {
            error = "parameter " + std::string(LocalName(child.name())) + " is not a simple value";
            return false;
        }
        call.params.push_back(StringParam(std::string(LocalName(child.name())), TextOf(child)));
    }
    return true;
}

bool ParseReply(std::string_view body, std::string_view method, std::string& result,
                std::string& error) {
    pugi::xml_document document;
    pugi::xml_node content;
    if (!OpenBody(body, document, content, error)) return false;
    // A Fault is recognised only in kEnvelopeNamespace. Its code and string become the error text,
    // so callers see what the service reported.
    if (LocalName(content.name()) == "Fault" && NamespaceOf(content) == kEnvelopeNamespace) {
        error = FaultText(content);
        return false;
    }
    if (LocalName(content.name()) != std::string(method) + "Response") {
        error = "the reply is not a " + std::string(method) + "Response";
        return false;
    }
    // The result is the text of the first element child, whatever that child is named.
    const pugi::xml_node value = FirstElement(content);
    if (!value) {
        error = "the " + std::string(method) + "Response holds no result";
        return false;
    }
    result = TextOf(value);
    return true;
}

bool ParseInt(std::string_view text, int& value) {
    text = Trimmed(text);
    // std::from_chars rejects a leading '+', so one is removed. It is kept before '-', so "+-5"
    // still fails instead of reading as -5. Trace: " +42\n" trims to "+42", then becomes "42",
    // giving 42.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
    std::int32_t number = 0;
    const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The whole text must be consumed and fit in 32 bits. "12ab" stops early and "2147483648"
    // reports out of range; both give false and leave value untouched.
    if (text.empty() || problem != std::errc() || end != text.data() + text.size()) return false;
    value = number;
    return true;
}

bool ParseBool(std::string_view text, bool& value) {
    text = Trimmed(text);
    // Case matters, so "True" is refused; only these four spellings are accepted.
    if (text == "true" || text == "1") {
        value = true;
        return true;
    }
    if (text == "false" || text == "0") {
        value = false;
        return true;
    }
    return false;
}

}  // namespace soap
