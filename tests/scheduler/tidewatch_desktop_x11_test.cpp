// tidewatch running a task on a desktop of its own: the task's program sees
// a private X server, not the test X server, and the server is gone once
// tidewatch has ended.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "harness/x11_test_display.h"
#include "tidewatch_fixture.h"

namespace tidewatchtest {
namespace {

using testsupport::ReadFile;

bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

TEST_F(Tidewatch, RunsATaskOnAPrivateServerThatEndsWithTheRun) {
    ASSERT_TRUE(testsupport::UseTestDisplay());
    const std::string userDisplay = std::getenv("DISPLAY");
    const std::string seen = m_dir.File("seen");
    const CDosCommand report =
        Shell("echo \"$DISPLAY\" > '" + seen + "' && xdotool getdisplaygeometry >> '" + seen + "'");
    const int id = AddManualTask("On a desktop of its own", {&report});
    CTask* task = nullptr;
    ASSERT_TRUE(m_schedule.GetTask(id, task));
    task->SetCreateDesktop(1);
    const std::string path = m_dir.File("main.tdw");
    Save(path);

    const Outcome run = Run({path, "/run:" + std::to_string(id)});
    EXPECT_EQ(run.code, 0) << run.output;
    std::istringstream lines(ReadFile(seen));
    std::string display, geometry;
    std::getline(lines, display);
    std::getline(lines, geometry);
    ASSERT_EQ(display.rfind(':', 0), 0u) << ReadFile(seen) << run.output;
    EXPECT_NE(display, userDisplay);
    EXPECT_EQ(geometry, "1280 1024");
    const std::string number = display.substr(1);
    EXPECT_FALSE(Exists("/tmp/.X11-unix/X" + number));
    EXPECT_FALSE(Exists("/tmp/.X" + number + "-lock"));
    EXPECT_EQ(ReadFile(m_dir.File("error.log")).find("Desktop:"), std::string::npos)
        << ReadFile(m_dir.File("error.log"));
}

}  // namespace
}  // namespace tidewatchtest
