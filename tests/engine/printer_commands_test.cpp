// The printer commands run as macro lines against a private print server on
// loopback (harness/cups_server) with one more queue that copies each job
// into a file: the default printer, a printer's state and jobs, and Print.
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "common/printers.h"
#include "support/print_server.h"
#include "value_commands_fixture.h"

namespace {

using testsupport::PrintServer;
using testsupport::ReadFile;
using testsupport::ScopedEnv;
using testsupport::TempDir;

constexpr const char* kFileQueue = "vesk_file";
// A limit for the server to act on a job; the tests wait for the outcome,
// never for the time.
constexpr auto kJobLimit = std::chrono::seconds(60);

// The print server, a queue that writes into `output`, and a home and server
// root of the suite's own: the client library reads them once per thread.
struct PrintSetup {
    TempDir home;
    ScopedEnv homeEnv{"HOME", home.Path()};
    ScopedEnv rootEnv{"CUPS_SERVERROOT", home.Path()};
    PrintServer server;
    ScopedEnv serverEnv{"CUPS_SERVER", server.Address()};
    TempDir spool;
    std::string output = spool.File("printed");
    bool ready = false;

    PrintSetup() {
        unsetenv("LPDEST");
        unsetenv("PRINTER");
        ready = !server.Address().empty() &&
                Admin("lpadmin", std::string("-p ") + kFileQueue + " -E -v vesk:" + output +
                                     " -m raw 2>/dev/null");
    }
    bool Admin(const std::string& tool, const std::string& arguments) const {
        return std::system((tool + " -h " + server.Address() + " " + arguments).c_str()) == 0;
    }
};

class PrinterCommands : public ValueCommands {
  protected:
    static void SetUpTestSuite() { s_setup = std::make_unique<PrintSetup>(); }
    static void TearDownTestSuite() { s_setup.reset(); }

    void SetUp() override {
        ValueCommands::SetUp();
        ASSERT_TRUE(s_setup->ready) << "the test print server did not start\n"
                                    << s_setup->server.Log();
        std::remove(s_setup->home.File("lpoptions").c_str());
        std::remove(s_setup->home.File(".cups/lpoptions").c_str());
        std::remove(s_setup->output.c_str());
        ASSERT_TRUE(s_setup->Admin("cupsenable", kFileQueue));
        ASSERT_TRUE(s_setup->Admin("cupsaccept", kFileQueue));
    }
    void TearDown() override {
        s_setup->Admin("cancel", std::string("-a ") + kFileQueue);
        ValueCommands::TearDown();
    }

    std::string ErrorLog() const { return ReadFile(File("error.log")); }

    // Waits, within kJobLimit, until `done` holds; its last answer.
    template <typename Condition>
    static bool WaitFor(Condition done) {
        const auto limit = std::chrono::steady_clock::now() + kJobLimit;
        while (!done() && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return done();
    }

    int Jobs() {
        EXPECT_TRUE(Run(std::string("GetPrinterJobs(") + kFileQueue + ",%J)")) << ErrorLog();
        return std::atoi(Var("%J").c_str());
    }

    static std::unique_ptr<PrintSetup> s_setup;
};

std::unique_ptr<PrintSetup> PrinterCommands::s_setup;

TEST_F(PrinterCommands, DefaultPrinterIsSetAndRead) {
    RunCases({}, {
                     {"GetDefaultPrinter(%P)", 1, "%P", "vesk_second"},
                     {"SetDefaultPrinter(vesk_first)", 1, nullptr, nullptr},
                     {"GetDefaultPrinter(%P)", 1, "%P", "vesk_first"},
                     {"SetDefaultPrinter(vesk_file)", 1, nullptr, nullptr},
                     {"GetDefaultPrinter(%P)", 1, "%P", "vesk_file"},
                 });
}

TEST_F(PrinterCommands, UnknownPrinterChangesNothing) {
    ASSERT_TRUE(Run("SetDefaultPrinter(vesk_first)"));
    COVEngine::SaveVariable("%S", "kept");
    COVEngine::SaveVariable("%J", "kept");
    for (const char* line : {"SetDefaultPrinter(nosuch)", "SetDefaultPrinter(\"\")",
                             "GetPrinterState(nosuch,%S)", "GetPrinterJobs(nosuch,%J)"}) {
        EXPECT_EQ(Run(line), 0) << line;
        EXPECT_TRUE(m_macro.IsOk()) << line;
    }
    EXPECT_EQ(Var("%S"), "kept");
    EXPECT_EQ(Var("%J"), "kept");
    EXPECT_NE(ErrorLog().find("no printer named \"nosuch\""), std::string::npos) << ErrorLog();
    ASSERT_TRUE(Run("GetDefaultPrinter(%P)"));
    EXPECT_EQ(Var("%P"), "vesk_first");
}

// The environment outranks the user's choice: setting another default
// would not take effect, so it is no success.
TEST_F(PrinterCommands, DefaultHeldByTheEnvironmentIsNoSuccess) {
    const ScopedEnv lpdest("LPDEST", "vesk_second");
    EXPECT_EQ(Run("SetDefaultPrinter(vesk_first)"), 0);
    EXPECT_TRUE(m_macro.IsOk());
    EXPECT_NE(ErrorLog().find("still \"vesk_second\""), std::string::npos) << ErrorLog();
    ASSERT_TRUE(Run("GetDefaultPrinter(%P)"));
    EXPECT_EQ(Var("%P"), "vesk_second");
}

TEST_F(PrinterCommands, PrintedFileLandsInTheQueuesOutput) {
    testsupport::WriteFile(File("page.txt"), "a page to print\n");
    ASSERT_TRUE(Run("SetDefaultPrinter(vesk_file)"));
    ASSERT_TRUE(Run("Print(" + Quoted("page.txt") + ")")) << ErrorLog();
    EXPECT_TRUE(WaitFor([&] { return ReadFile(s_setup->output) == "a page to print\n"; }))
        << s_setup->server.Log();
    EXPECT_TRUE(WaitFor([&] { return Jobs() == 0; }));
}

// A stopped queue keeps its jobs: the state says so and the jobs are
// counted until the queue starts again and prints them.
TEST_F(PrinterCommands, StoppedQueueKeepsItsJobs) {
    testsupport::WriteFile(File("page.txt"), "held\n");
    ASSERT_TRUE(Run("SetDefaultPrinter(vesk_file)"));
    ASSERT_TRUE(Run(std::string("GetPrinterState(") + kFileQueue + ",%S,%C)"));
    EXPECT_EQ(Var("%S"), "Ready");
    EXPECT_EQ(Var("%C"), "3");
    ASSERT_TRUE(s_setup->Admin("cupsdisable", kFileQueue));
    ASSERT_TRUE(Run(std::string("GetPrinterState(") + kFileQueue + ",%S,%C)"));
    EXPECT_EQ(Var("%S"), "Stopped");
    EXPECT_EQ(Var("%C"), "5");
    ASSERT_TRUE(Run("Print(" + Quoted("page.txt") + ")")) << ErrorLog();
    ASSERT_TRUE(Run("Print(" + Quoted("page.txt") + ",Hidden)")) << ErrorLog();
    EXPECT_EQ(Jobs(), 2);
    ASSERT_TRUE(s_setup->Admin("cupsenable", kFileQueue));
    EXPECT_TRUE(WaitFor([&] { return Jobs() == 0; }));
    EXPECT_EQ(ReadFile(s_setup->output), "held\n");
}

TEST_F(PrinterCommands, PrintRefusesWhatItCannotPrint) {
    ASSERT_TRUE(Run("SetDefaultPrinter(vesk_file)"));
    ASSERT_TRUE(s_setup->Admin("cupsdisable", kFileQueue));  // so nothing leaves the queue
    testsupport::WriteFile(File("page.txt"), "page\n");
    for (const std::string& line :
         {"Print(" + Quoted("missing.txt") + ")", "Print(" + Quoted("") + ")",
          "Print(\"" + m_settings.Dir().Path() + "\")",
          "Print(" + Quoted("page.txt") + ",Sideways)"}) {
        EXPECT_EQ(Run(line), 0) << line;
        EXPECT_TRUE(m_macro.IsOk()) << line;
    }
    EXPECT_EQ(Jobs(), 0);
    EXPECT_NE(ErrorLog().find("Sideways"), std::string::npos) << ErrorLog();
    // A queue that takes no jobs: the server's refusal is the answer.
    ASSERT_TRUE(s_setup->Admin("cupsreject", kFileQueue));
    EXPECT_EQ(Run("Print(" + Quoted("page.txt") + ")"), 0);
    EXPECT_EQ(Jobs(), 0);
}

}  // namespace
