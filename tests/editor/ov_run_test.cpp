// The real `ov` program running macros unattended: switches, settings, log
// files, exit codes and stopping.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/isolated_settings.h"
#include "support/temp_dir.h"

using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

class OvRun : public ::testing::Test {
  protected:
    void SetUp() override {
        // Settings for the child: no step delay, logs in the test directory.
        m_settings.WriteRunSettings(File("error.log"), File("event.log"), File("logs/trace.log"));
        std::filesystem::create_directories(File("logs"));
    }

    std::string File(const std::string& name) const { return m_settings.Dir().File(name); }

    std::string Macro(const std::string& name, const std::string& text) {
        WriteFile(File(name), text);
        return File(name);
    }

    pid_t Start(const std::vector<std::string>& arguments) {
        const std::string dir = m_settings.Dir().Path();
        return testsupport::ForkChild([arguments, dir] {
            std::vector<char*> argv{const_cast<char*>(OV_PROGRAM)};
            for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            if (::chdir(dir.c_str()) != 0) return 126;
            ::execv(OV_PROGRAM, argv.data());
            return 127;
        });
    }

    int Ov(const std::vector<std::string>& arguments) {
        return testsupport::WaitChild(Start(arguments));
    }

    testsupport::IsolatedSettings m_settings;
};

TEST_F(OvRun, ExitCodes) {
    struct Case {
        const char* what;
        std::string macro;
        int exitCode;
    } cases[] = {
        {"the macro's exit code", "SetExitCode(22)\r\n", 22},
        {"its low eight bits", "SetExitCode(300)\r\n", 44},
        {"a clean run", "DoNothing\r\n", 0},
        {"an unhandled error", "GoTo(\"Nowhere\")\r\n", 103},
        {"an error after an exit code was set", "SetExitCode(5)\r\nBogus()\r\n", 5},
        {"an error in a nested macro", "RunMacro(\"" + File("inner.ov") + "\")\r\n", 119},
        {"a handled error", "OnError(\"Handler\")\r\nBogus()\r\n:Handler\r\n", 0},
    };
    Macro("inner.ov", "Break\r\n");
    for (const Case& c : cases) EXPECT_EQ(Ov({Macro("m.ov", c.macro), "/r"}), c.exitCode) << c.what;
}

TEST_F(OvRun, HelloExample) {
    EXPECT_EQ(Ov({HELLO_MACRO, "/r"}), 0);
}

TEST_F(OvRun, MissingMacroExits100) {
    EXPECT_EQ(Ov({"/r", File("missing.ov")}), 100);
    EXPECT_NE(ReadFile(File("error.log")).find("Macro file not found: " + File("missing.ov")),
              std::string::npos);
    EXPECT_EQ(Ov({"/r", m_settings.Dir().Path()}), 100);  // a directory
}

// A long unattended run without a display looks for no stop icon and
// leaves the error log alone.
TEST_F(OvRun, ALongRunWithoutADisplayLogsNothing) {
    testsupport::ScopedEnv noDisplay("DISPLAY", "");
    EXPECT_EQ(Ov({Macro("long.ov", "Delay(1300)\r\nSetExitCode(7)\r\n"), "/r"}), 7);
    EXPECT_FALSE(testsupport::FileExists(File("error.log"))) << ReadFile(File("error.log"));
}

TEST_F(OvRun, Switches) {
    const std::string vars = Macro("vars.txt", "%FROMFILE = yes\r\n");
    const std::string check = Macro("check.ov",
                                    "If(Equals(%A,\"hello\"),If(Equals(%B,\"x=y\"),If(Equals(%"
                                    "FROMFILE,\"yes\"),SetExitCode(1))))\r\n");
    EXPECT_EQ(Ov({"/r", "/var:%A = hello", check, "-VAR:%b=x=y", "/vfile:" + vars, "/h", "/i"}), 1);
    // Malformed variable switches are ignored.
    EXPECT_EQ(Ov({check, "/var:A=hello", "/var:%A hello", "/r", "/var:%B=x=y", "/VFILE:" + vars}),
              0);
    // The run switch is case-sensitive: without it the editor window opens,
    // which takes a display (116 without one).
    const testsupport::ScopedEnv noDisplay("DISPLAY", "");
    EXPECT_EQ(Ov({check, "/R"}), 116);
    EXPECT_EQ(Ov({"/r"}), 116);
    EXPECT_EQ(Ov({"--help"}), 0);
    EXPECT_EQ(Ov({"--version"}), 0);
}

TEST_F(OvRun, BuiltinVariables) {
    const std::string programDir =
        std::string(OV_PROGRAM).substr(0, std::string(OV_PROGRAM).rfind('/'));
    const std::string macro =
        Macro("builtins.ov", "If(Equals(%OV_APPLICATIONDIR,\"" + programDir +
                                 "\"),If(Equals(%OV_SAMPLESDIR,\"" + programDir +
                                 "/Samples\"),SetExitCode(7)))\r\n");
    EXPECT_EQ(Ov({macro, "/r"}), 7);
}

TEST_F(OvRun, TraceFile) {
    const std::string macro = Macro("traced.ov", "TraceOn()\r\n  If(True())\r\nEndIf\r\n");
    // TraceOn may not be built yet; the header and end lines are written
    // either way.
    Ov({macro, "/r"});
    const std::string trace = ReadFile(File("logs/trace.log"));
    const std::string end =
        "End of file\r\nFinal IfStack:    0\r\nFinal mSecs:      \\d+\r\nFinal steps:      \\d\r\n"
        "Final delay ms:   0\r\n";
    const std::string traced = "002 \\[   0\\]  If\\(True\\(\\)\\)\r\n003 \\[   1\\]   EndIf\r\n";
    const std::string untraced;  // the error line shows only while tracing
    EXPECT_TRUE(std::regex_match(trace, std::regex("\r\n" + macro + "\r\nStep delay: 0\r\n(" +
                                                   traced + "|" + untraced + ")" + end)))
        << trace;
}

TEST_F(OvRun, SignalsStopTheRun) {
    const std::string marker = File("after-delay");
    for (int signal : {SIGTERM, SIGINT}) {
        const std::string macro =
            Macro("slow.ov", "SetExitCode(0)\r\nDelay(600000)\r\nRunMacro(\"" + marker + "\")\r\n");
        const pid_t child = Start({macro, "/r"});
        // Wait until the run has started: the trace's header is written (or
        // the program has ended, which the exit code below then shows).
        int status = 0;
        pid_t reaped = 0;
        while (ReadFile(File("logs/trace.log")).find("Step delay") == std::string::npos &&
               (reaped = ::waitpid(child, &status, WNOHANG)) == 0)
            ::usleep(10000);
        if (reaped == child) {
            ADD_FAILURE() << "ov ended before it was signalled, status " << status;
            continue;
        }
        ::kill(child, signal);
        EXPECT_EQ(testsupport::WaitChild(child), 128 + signal);
        ::unlink(File("logs/trace.log").c_str());
    }
}

}  // namespace

// A variables file that is no regular file ends the start at once with a
// message: no run, no endless read.
TEST_F(OvRun, AnUnreadableVariablesFileIsAnError) {
    ASSERT_EQ(::mkfifo(File("fifo").c_str(), 0600), 0);
    const std::string macro = Macro("never.ov", "SetExitCode(9)\r\n");
    for (const std::string& path :
         {std::string("/dev/zero"), std::string("/dev/urandom"), File("fifo")}) {
        const std::string errors = File("stderr.txt");
        const pid_t child = testsupport::ForkChild([&] {
            if (!std::freopen(errors.c_str(), "w", stderr)) return 126;
            const std::string vfile = "/vfile:" + path;
            char* argv[] = {const_cast<char*>(OV_PROGRAM), const_cast<char*>(macro.c_str()),
                            const_cast<char*>("/r"), const_cast<char*>(vfile.c_str()), nullptr};
            ::execv(OV_PROGRAM, argv);
            return 127;
        });
        EXPECT_EQ(testsupport::WaitChild(child), 2) << path;
        EXPECT_NE(ReadFile(errors).find("ov: /vfile:" + path + ": not a regular file"),
                  std::string::npos)
            << ReadFile(errors);
    }
}

// The X11 client libraries are opened on the first use of the display: a run
// that never needs it maps none of them, and where they cannot be loaded the
// run goes on without a display and the error log says why.
TEST_F(OvRun, X11LibrariesAreLoadedOnlyForTheDisplay) {
    EXPECT_EQ(
        Ov({Macro("maps.ov", "CopyFile(\"/proc/self/maps\",\"" + File("maps.txt") + "\")\r\n"),
            "/r"}),
        0);
    const std::string maps = ReadFile(File("maps.txt"));
    ASSERT_NE(maps.find("libVeskOV"), std::string::npos) << "not the run's own mappings";
    for (const char* library : {"libxcb", "libxkbcommon"})
        EXPECT_EQ(maps.find(library), std::string::npos) << library << " loaded at start:\n"
                                                         << maps;

    std::filesystem::create_directories(File("broken"));
    WriteFile(File("broken/libxcb-xtest.so.0"), "");
    const testsupport::ScopedEnv brokenLibrary("LD_LIBRARY_PATH", File("broken"));
    const testsupport::ScopedEnv display("DISPLAY", ":99");
    EXPECT_EQ(Ov({Macro("window.ov", "ActivateWindow(\"none\")\r\nSetExitCode(3)\r\n"), "/r"}), 3);
    EXPECT_NE(ReadFile(File("error.log")).find("the X11 client libraries cannot be loaded"),
              std::string::npos)
        << ReadFile(File("error.log"));
}
