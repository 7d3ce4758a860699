// Our SOAP service and client against peers nobody here wrote, on loopback:
// python3-zeep as a client of our service (reading our WSDL), and a
// python3-spyne service for our client (tests/harness).
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <sstream>

#include "scheduler/remote/control_secret.h"
#include "scheduler/tasks/text_wrapper.h"
#include "soap_fixture.h"

namespace {

using testsupport::kSoapSecret;
using testsupport::ServedSchedule;

// Runs a harness script; its "name=value" lines.
std::map<std::string, std::string> RunScript(const std::string& command) {
    std::map<std::string, std::string> results;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    if (!pipe) return results;
    std::string output;
    char chunk[4096];
    while (std::size_t got = std::fread(chunk, 1, sizeof chunk, pipe.get())) output.append(chunk, got);
    std::istringstream lines(output);
    for (std::string text; std::getline(lines, text);) {
        const std::size_t equals = text.find('=');
        if (equals != std::string::npos) results[text.substr(0, equals)] = text.substr(equals + 1);
    }
    return results;
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

TEST(SoapPeers, ZeepReadsOurDescriptionAndCallsEveryKindOfMethod) {
    ServedSchedule served;
    ASSERT_TRUE(served.Started());
    const std::string textBefore = SchedulerToText(served.Live());
    CTask* first = nullptr;
    ASSERT_TRUE(served.Live().GetTask(1, first));
    const std::string firstDescription = first->GetDescription();

    auto results = RunScript(Quoted(VESK_ZEEP_CLIENT) + " " + Quoted(served.Url()) + " " +
                             Quoted(kSoapSecret));
    EXPECT_EQ(results["ReadLength"], std::to_string(textBefore.size())) << results["Read"];
    EXPECT_TRUE(results["Read"] == textBefore) << results["Read"].substr(0, 200);
    EXPECT_EQ(results["WriteTask"], "True");
    EXPECT_EQ(results["DeleteTask"], "True");
    EXPECT_NE(results["ReadMissing"].find("error:fault:there is no task 404"), std::string::npos)
        << results["ReadMissing"];
    EXPECT_EQ(results["Start"], "True");
    EXPECT_EQ(results["IsRunning"], "True");
    EXPECT_EQ(results["IsPaused"], "True");
    EXPECT_EQ(results["IsPausedAfter"], "False");
    EXPECT_NE(results["SetPasswordWrong"].find("current password is wrong"), std::string::npos);

    CTask* copy = nullptr;
    ASSERT_TRUE(served.Live().GetTask(9, copy));
    EXPECT_EQ(copy->GetDescription(), firstDescription);
    EXPECT_FALSE(served.Live().GetTask(2, copy));
    EXPECT_TRUE(served.Live().IsRunning());
    EXPECT_TRUE(VerifyControlSecret(kSoapSecret));
}

TEST(SoapPeers, ZeepWithAWrongPasswordIsTurnedAway) {
    ServedSchedule served;
    const std::string textBefore = SchedulerToText(served.Live());
    auto results = RunScript(Quoted(VESK_ZEEP_CLIENT) + " " + Quoted(served.Url()) + " wrong");
    EXPECT_TRUE(served.Calls().empty());
    EXPECT_EQ(SchedulerToText(served.Live()), textBefore);
    EXPECT_NE(results["wsdl"].find("error"), std::string::npos);
}

}  // namespace
