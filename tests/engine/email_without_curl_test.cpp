// Without a usable libcurl the e-mail commands fail with error 116 and say
// why; `ov` finds a library of that name without libcurl's functions first.
#include <gtest/gtest.h>

#include "ov_process.h"

TEST(EmailWithoutCurl, TheCommandsFailWithUnsupported) {
    const testsupport::ScopedEnv libraries("LD_LIBRARY_PATH", NO_CURL_DIRECTORY);
    for (const char* command : {"SendEmail()", "CountEmailMessages(user,secret,%N)"}) {
        testsupport::OvProcess ov;
        const std::string macro = std::string("SetEmailServer(127.0.0.1)\nSetEmailTo(a@b)\n") +
                                  command + "\nSetExitCode(0)\n";
        EXPECT_EQ(ov.Run(macro), 116) << command << ov.StandardError();
        EXPECT_NE(ov.StandardError().find("libcurl"), std::string::npos) << ov.StandardError();
    }
}
