// SOAP messages that a hostile or broken peer sends: each gets a SOAP fault
// (never a crash, never a change to the schedule) and the service goes on
// serving. And the typed values as they stand in messages.
#include "scheduler/remote/soap_envelope.h"

#include <gtest/gtest.h>

#include "scheduler/remote/soap_client.h"
#include "scheduler/remote/soap_http_server.h"
#include "scheduler/tasks/text_wrapper.h"
#include "soap_fixture.h"

namespace {

using testsupport::kSoapSecret;
using testsupport::ServedSchedule;

// kOpen and kClose wrap a body in a SOAP 1.1 envelope, so each bad message below differs from a
// good request only in the part it is about.
const std::string kOpen =
    "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>";
const std::string kClose = "</s:Body></s:Envelope>";

// Params are pasted in as raw XML without escaping, so a caller can put entities, CDATA or child
// elements into a parameter; Call("RunTask", "") gives a body holding only an empty m:RunTask
// element in the service's namespace.
std::string Call(const std::string& method, const std::string& params) {
    return kOpen + "<m:" + method + " xmlns:m=\"urn:SchedulerSoapService\">" + params +
           "</m:" + method + ">" + kClose;
}

// Ten levels of ten references each: 10^9 copies of "ha" if expanded.
std::string BillionLaughs() {
    // a0 is the only entity with literal text and each later level names the one below it ten
    // times; the DOCTYPE comes before the envelope, and the row expects a fault that names it.
    std::string doctype = "<?xml version=\"1.0\"?><!DOCTYPE s:Envelope [<!ENTITY a0 \"ha\">";
    for (int level = 1; level < 10; ++level) {
        doctype += "<!ENTITY a" + std::to_string(level) + " \"";
        for (int j = 0; j < 10; ++j) doctype += "&a" + std::to_string(level - 1) + ";";
        doctype += "\">";
    }
    return doctype + "]>" + Call("WriteTask", "<lTaskId>1</lTaskId><bstrTask>&a9;</bstrTask>");
}

// One row of the table: a label for failure output, the raw body, the SOAPAction value (empty
// means PostRaw sends no such header) and a piece of text the fault must contain.
struct BadMessage {
    const char* what;
    std::string body;
    std::string soapAction;
    const char* faultSays;
};

std::string DeeplyNested() {
    // The expected fault is the same "not a simple value" that one nested element gets in the
    // "parameter with structure" row, so depth alone must not change the answer.
    constexpr int kDepth = 200000;
    std::string nested;
    for (int i = 0; i < kDepth; ++i) nested += "<x>";
    for (int i = 0; i < kDepth; ++i) nested += "</x>";
    return Call("DeleteTask", "<lTaskId>" + nested + "</lTaskId>");
}

std::vector<BadMessage> BadMessages() {
    // A default task's text is a valid bstrTask, so the "task ID zero" row can fail only on its
    // ID.
    const std::string task = TaskToText(CTask());
    // Worked cases: 4294967297 is 2^32 + 1, which would become 1 if cut to 32 bits, yet it must be
    // refused as an lTaskId; the DataLength row escapes its schedule with &lt; so it arrives as
    // one string claiming 4000000000 bytes for one byte of BinaryData; the last row's body calls
    // Clear while its header names Read.
    return {
        {"deeply nested", DeeplyNested(), "", "not a simple value"},
        {"billion laughs", BillionLaughs(), "", "DOCTYPE"},
        {"external entity",
         "<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>" +
             Call("WriteTask", "<lTaskId>1</lTaskId><bstrTask>&e;</bstrTask>"),
         "", "DOCTYPE"},
        {"not XML", "<s:Envelope", "", "not XML"},
        {"not an envelope", "<Envelope><Body><Read/></Body></Envelope>", "", "not a SOAP 1.1"},
        {"empty body", kOpen + kClose, "", "no body"},
        {"another namespace", kOpen + "<m:Read xmlns:m=\"urn:other\"/>" + kClose, "", "namespace"},
        {"unknown method", Call("Format", ""), "", "no method Format"},
        {"task ID not a number", Call("DeleteTask", "<lTaskId>one</lTaskId>"), "", "lTaskId"},
        {"task ID beyond 32 bits", Call("ReadTask", "<lTaskId>4294967297</lTaskId>"), "",
         "lTaskId"},
        {"task ID missing", Call("RunTask", ""), "", "lTaskId"},
        {"task ID zero",
         Call("WriteTask", "<lTaskId>0</lTaskId><bstrTask><![CDATA[" + task + "]]></bstrTask>"), "",
         "positive"},
        {"parameter with structure", Call("DeleteTask", "<lTaskId><x>1</x></lTaskId>"), "",
         "not a simple value"},
        {"task text missing", Call("WriteTask", "<lTaskId>1</lTaskId>"), "", "bstrTask"},
        {"task text not a task",
         Call("WriteTask", "<lTaskId>1</lTaskId><bstrTask>hello</bstrTask>"), "", "not XML"},
        {"huge DataLength claimed",
         Call("Write",
              "<bstrScheduler>&lt;Scheduler&gt;&lt;DataLength&gt;4000000000&lt;/DataLength"
              "&gt;&lt;BinaryData&gt;00 &lt;/BinaryData&gt;&lt;/Scheduler&gt;"
              "</bstrScheduler>"),
         "", "DataLength"},
        {"a task where a schedule belongs",
         Call("Write", "<bstrScheduler><![CDATA[" + task + "]]></bstrScheduler>"), "",
         "root element"},
        {"SOAPAction of another method", Call("Clear", ""), "\"#Read\"", "SOAPAction"},
    };
}

// Every row goes to one served schedule, and the snapshots are taken before the first post, so a
// change made by any row shows in the checks after the loop.
TEST(SoapBadMessages, EachGetsAFaultAndTheScheduleStaysAsItWas) {
    ServedSchedule served;
    const std::string fileBefore = testsupport::ReadFile(served.File());
    const std::string textBefore = SchedulerToText(served.Live());
    for (const BadMessage& bad : BadMessages()) {
        const testsupport::RawReply reply =
            testsupport::PostRaw(served.Url(), "admin", kSoapSecret, bad.soapAction, bad.body);
        EXPECT_EQ(reply.status, 500) << bad.what;
        std::string result;
        std::string error;
        // The reply is read as a client would read it: ParseReply must fail, and its error must
        // mark a SOAP fault and also carry the row's own text.
        EXPECT_FALSE(soap::ParseReply(reply.body, "Any", result, error)) << bad.what;
        EXPECT_NE(error.find("SOAP fault"), std::string::npos) << bad.what << ": " << error;
        EXPECT_NE(error.find(bad.faultSays), std::string::npos) << bad.what << ": " << error;
    }
    EXPECT_EQ(testsupport::ReadFile(served.File()), fileBefore);
    EXPECT_EQ(SchedulerToText(served.Live()), textBefore);
    // And it goes on serving.
    const soap::Client client(served.Url(), kSoapSecret);
    // A fresh client, after all the faults, must still read the schedule exactly as it was before
    // them.
    std::string text;
    std::string error;
    EXPECT_TRUE(client.Invoke("Read", {}, text, error)) << error;
    EXPECT_EQ(text, textBefore);
}

// Only a header naming a method other than the body's is refused; a missing header, an empty
// quoted one, and Read with or without the service namespace, quoted or bare, all pass.
TEST(SoapMessages, TheActionHeaderMayBeMissingEmptyOrNameTheMethod) {
    ServedSchedule served;
    for (const auto& [action, status] :
         std::vector<std::pair<std::string, long>>{{"", 200},
                                                   {"\"\"", 200},
                                                   {"\"#Read\"", 200},
                                                   {"\"urn:SchedulerSoapService#Read\"", 200},
                                                   {"Read", 200},
                                                   {"\"#Clear\"", 500}}) {
        // An empty action sends no SOAPAction header at all, while "\"\"" sends one with an empty
        // quoted value, so these two rows test different requests.
        const testsupport::RawReply reply =
            testsupport::PostRaw(served.Url(), "admin", kSoapSecret, action, Call("Read", ""));
        EXPECT_EQ(reply.status, status) << action << ": " << reply.body.substr(0, 300);
    }
}

TEST(SoapBadMessages, OverlongMessagesAreRefusedBeforeTheyAreRead) {
    ServedSchedule served;
    // The padding alone is kMaxSoapMessageBytes long, so with the request in front of it the
    // message is over the limit whatever the limit's value.
    const std::string padding(soap::kMaxSoapMessageBytes, ' ');
    // Called directly, without HTTP, the service answers with a SOAP fault; posted over HTTP, the
    // same message gets 413, the HTTP status for a body too large.
    const soap::Reply reply = served.Service().Handle("", Call("Read", "") + padding);
    EXPECT_EQ(reply.status, soap::kStatusFault);
    EXPECT_NE(reply.body.find("larger than"), std::string::npos);
    const testsupport::RawReply posted =
        testsupport::PostRaw(served.Url(), "admin", kSoapSecret, "", Call("Read", "") + padding);
    EXPECT_EQ(posted.status, 413);
}

TEST(SoapMessages, TextsSurviveTheRoundTripWhateverTheyHold) {
    // The texts hold characters that XML must escape, a CR LF pair, a CDATA end marker followed by
    // a start marker, and non-ASCII UTF-8 bytes.
    for (const std::string& text :
         {std::string("a < b && c > \"d\""), std::string("line\r\nnext"),
          std::string("]]> <![CDATA["), std::string("\xc3\xa9t\xc3\xa9")}) {
        // Each text travels as a request parameter (BuildRequest, ParseRequest, Find) and as a
        // reply's return value (BuildReply, ParseReply), and must come back byte for byte.
        soap::Call call;
        std::string error;
        ASSERT_TRUE(soap::ParseRequest(
            soap::BuildRequest("SetPassword", {soap::StringParam("bstrPassword", text)}), call,
            error))
            << error;
        ASSERT_NE(call.Find("bstrPassword"), nullptr);
        EXPECT_EQ(*call.Find("bstrPassword"), text);
        std::string result;
        ASSERT_TRUE(soap::ParseReply(soap::BuildReply("Read", soap::StringParam("return", text)),
                                     "Read", result, error))
            << error;
        EXPECT_EQ(result, text);
    }
}

TEST(SoapMessages, TypedValuesAreReadStrictly) {
    struct Case {
        const char* text;
        bool isInt;
        int value;
    };
    // ParseInt takes decimal text with spaces around it and one sign; 2147483647, the largest
    // 32-bit int, passes and 2147483648 does not, nor do a second sign, trailing characters, the
    // empty text or a hex prefix.
    for (const Case& c :
         {Case{"42", true, 42}, Case{" -7 ", true, -7}, Case{"+5", true, 5},
          Case{"2147483647", true, 2147483647}, Case{"2147483648", false, 0}, Case{"+-5", false, 0},
          Case{"4x", false, 0}, Case{"", false, 0}, Case{"0x10", false, 0}}) {
        int value = 0;
        EXPECT_EQ(soap::ParseInt(c.text, value), c.isInt) << c.text;
        if (c.isInt) EXPECT_EQ(value, c.value) << c.text;
    }
    // ParseBool takes lowercase "true", "false" and "0", with whitespace around them, and refuses
    // other spellings such as "TRUE" and "yes".
    for (const auto& [text, valid, value] :
         std::vector<std::tuple<const char*, bool, bool>>{{"true", true, true},
                                                          {"0", true, false},
                                                          {" false\n", true, false},
                                                          {"TRUE", false, false},
                                                          {"yes", false, false}}) {
        bool parsed = false;
        EXPECT_EQ(soap::ParseBool(text, parsed), valid) << text;
        if (valid) EXPECT_EQ(parsed, value) << text;
    }
}

TEST(SoapMessages, ListenAddressesKeepWhatTheyDoNotName) {
    struct Case {
        const char* text;
        bool valid;
        const char* address;
        unsigned port;
    };
    // Parts a text leaves out keep what options held, so "" keeps port 333 and ":0" changes only
    // the port; a bare "::1" is refused, ports run 0 to 65535 with no sign, and only ":port" may
    // follow a closing bracket.
    for (const Case& c :
         {Case{"", true, "127.0.0.1", 333}, Case{"0.0.0.0:8333", true, "0.0.0.0", 8333},
          Case{":0", true, "127.0.0.1", 0}, Case{"::1", false, "", 0},
          Case{"[::1]:8333", true, "::1", 8333}, Case{"[::1]", true, "::1", 333},
          Case{"127.0.0.2", true, "127.0.0.2", 333}, Case{"host:65535", true, "host", 65535},
          Case{"host:65536", false, "", 0}, Case{"host:", false, "", 0},
          Case{"host:-1", false, "", 0}, Case{"host:+80", false, "", 0},
          Case{"[::1]x", false, "", 0}, Case{"[::1", false, "", 0}}) {
        soap::ServerOptions options;
        // Preset to 333 so that rows which name no port show whether the port is kept.
        options.port = 333;
        EXPECT_EQ(soap::ParseListenAddress(c.text, options), c.valid) << c.text;
        if (!c.valid) continue;
        EXPECT_EQ(options.address, c.address) << c.text;
        EXPECT_EQ(options.port, c.port) << c.text;
    }
}

}  // namespace
