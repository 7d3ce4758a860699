// tidewatch starting a task when a file lands in a watched folder.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "scheduler/triggers/directory_change_trigger.h"
#include "support/temp_dir.h"
#include "tidewatch_fixture.h"

namespace tidewatchtest {
namespace {

constexpr int kLandEveryNthLook = 25;  // about every half second

TEST_F(Tidewatch, AFileRenamedIntoAWatchedFolderStartsTheTask) {
    testsupport::TempDir inbox;
    testsupport::TempDir staging;
    CDirectoryChangeTrigger trigger;
    trigger.SetPathName(inbox.Path());
    trigger.SetNotifyFilter(CDirectoryChangeTrigger::notifyFileName);
    trigger.SetCheckInterval(COleDateTimeSpan(0, 0, 0, 1));
    const std::string marker = m_dir.File("ran");
    AddTask("Inbox", trigger, {Shell("echo ran >> '" + marker + "'")});
    const std::string path = m_dir.File("main.tdw");
    Save(path);
    const std::string output = m_dir.File("daemon.txt");
    const pid_t daemon = StartTidewatch({path}, output);

    // The watch opens at the daemon's first check: files keep landing, each
    // written beside the folder and renamed in, until the task has run.
    int looks = 0;
    int landed = 0;
    const bool ran = Eventually([&] {
        if (std::filesystem::exists(marker)) return true;
        if (looks++ % kLandEveryNthLook == 0) {
            const std::string name = "order" + std::to_string(landed++) + ".xml";
            std::ofstream(staging.File(name)) << "<order/>";
            std::rename(staging.File(name).c_str(), inbox.File(name).c_str());
        }
        return false;
    });
    EXPECT_TRUE(ran) << testsupport::ReadFile(output);
    EXPECT_TRUE(Says(output, "Starting task 1 Inbox")) << testsupport::ReadFile(output);
    ::kill(daemon, SIGTERM);
    EXPECT_EQ(WaitExit(daemon), 0) << testsupport::ReadFile(output);
}

}  // namespace
}  // namespace tidewatchtest
