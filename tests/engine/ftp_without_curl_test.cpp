// Without a usable libcurl the FTP commands fail with error 116 and say
// why; `ov` finds a library of that name without libcurl's functions first.
#include <gtest/gtest.h>

#include "ov_process.h"

TEST(FtpWithoutCurl, TheCommandsFailWithUnsupported) {
    const testsupport::ScopedEnv libraries("LD_LIBRARY_PATH", NO_CURL_DIRECTORY);
    for (const char* command :
         {"FtpLogin(127.0.0.1,user,secret,Passive)", "FtpLogout()", "FtpGetFirstFile(*,%F)"}) {
        testsupport::OvProcess ov;
        const std::string macro = std::string(command) + "\nSetExitCode(0)\n";
        EXPECT_EQ(ov.Run(macro), 116) << command << ov.StandardError();
        EXPECT_NE(ov.StandardError().find("Unable to locate the FTP functions of libcurl"),
                  std::string::npos)
            << ov.StandardError();
    }
}
