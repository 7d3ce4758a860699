// The stop icon: a click on it asks every macro to stop; other activations
// do not. No notification area exists offscreen, so the icon's signal is
// raised directly.
#include "qtdialogs/stop_icon.h"

#include <gtest/gtest.h>

#include "engine/macro.h"
#include "offscreen_host.h"

namespace {

TEST(StopIconTest, OnlyAClickRequestsTheStop) {
    dialogtest::OffscreenHost();
    const std::pair<QSystemTrayIcon::ActivationReason, bool> cases[] = {
        {QSystemTrayIcon::Trigger, true},
        {QSystemTrayIcon::Context, false},
        {QSystemTrayIcon::DoubleClick, false},
        {QSystemTrayIcon::MiddleClick, false},
    };
    CStopIcon icon;
    for (const auto& [reason, stops] : cases) {
        SCOPED_TRACE(static_cast<int>(reason));
        CMacro::ClearStopRequest();
        emit icon.TrayIcon().activated(reason);
        EXPECT_EQ(CMacro::IsStopRequested() != 0, stops);
    }
    CMacro::ClearStopRequest();
}

TEST(StopIconTest, ShowSetsTheTooltipAndHideHides) {
    dialogtest::OffscreenHost();
    CStopIcon icon;
    icon.Show("Stop the macro");
    EXPECT_EQ(icon.TrayIcon().toolTip(), QStringLiteral("Stop the macro"));
    EXPECT_FALSE(icon.TrayIcon().icon().isNull());
    icon.Hide();
    EXPECT_FALSE(icon.TrayIcon().isVisible());
}

TEST(StopIconTest, HostShowsAndHidesWithoutANotificationArea) {
    IDialogHost& host = dialogtest::OffscreenHost();
    host.ShowStopIcon("Stop");
    host.HideStopIcon();
    host.Beep(kMbIconStop);
    host.ProcessEvents();
    EXPECT_EQ(CMacro::IsStopRequested(), 0);
}

}  // namespace
