// Without a display the host is not made and the process lives on: Qt
// would end it when its platform cannot start. No QApplication exists in
// this test program before or after.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdlib>
#include <optional>
#include <string>

#include "qtdialogs/qt_application.h"
#include "qtdialogs/qt_dialog_host.h"

namespace {

struct NoDisplayCase {
    const char* name;
    std::optional<std::string> display;  // unset when empty
};

TEST(DisplayCheckTest, NoHostWithoutADisplay) {
    const NoDisplayCase cases[] = {
        {"DISPLAY unset", std::nullopt},
        {"DISPLAY empty", std::string()},
        {"no server behind DISPLAY", std::string("/nonexistent/vesk-no-x-server:0")},
        {"malformed DISPLAY", std::string("not a display")},
    };
    unsetenv("QT_QPA_PLATFORM");
    for (const NoDisplayCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.display)
            setenv("DISPLAY", c.display->c_str(), 1);
        else
            unsetenv("DISPLAY");
        EXPECT_FALSE(qtdialogs::DisplayCanBeOpened());
        EXPECT_EQ(CreateQtDialogHost(), nullptr);
        EXPECT_EQ(QCoreApplication::instance(), nullptr);
    }
}

TEST(DisplayCheckTest, ChosenPlatformIsTrusted) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    unsetenv("DISPLAY");
    EXPECT_TRUE(qtdialogs::DisplayCanBeOpened());
}

}  // namespace
