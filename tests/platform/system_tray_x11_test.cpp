// Whether the desktop has a system tray, against a real tray (trayer) on the
// test X server; and the tray host that tests use to click tray icons.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "harness/tray_host.h"
#include "harness/x11_test_display.h"
#include "platform/display.h"
#include "platform/pointer.h"

namespace {

using testsupport::TrayHost;

// A minimal tray icon: a window that asks the tray to dock it and records
// the clicks it gets.
class DockedIcon {
  public:
    DockedIcon() : m_xcb(xcb_connect(nullptr, &m_screen)) {
        if (xcb_connection_has_error(m_xcb)) return;
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_xcb));
        for (int i = 0; i < m_screen && it.rem > 0; ++i) xcb_screen_next(&it);
        if (it.rem == 0) return;
        m_window = xcb_generate_id(m_xcb);
        const std::uint32_t values[] = {it.data->white_pixel, XCB_EVENT_MASK_BUTTON_PRESS};
        xcb_create_window(m_xcb, XCB_COPY_FROM_PARENT, m_window, it.data->root, 0, 0, 22, 22, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, it.data->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        const std::uint32_t xembedInfo[] = {0, 1};  // version 0, mapped
        const xcb_atom_t info = Atom("_XEMBED_INFO");
        xcb_change_property(m_xcb, XCB_PROP_MODE_REPLACE, m_window, info, info, 32, 2, xembedInfo);
        xcb_flush(m_xcb);
    }
    ~DockedIcon() { xcb_disconnect(m_xcb); }
    DockedIcon(const DockedIcon&) = delete;
    DockedIcon& operator=(const DockedIcon&) = delete;

    HWND Window() const { return m_window; }

    // Sends the dock request to the tray that owns the selection.
    bool Dock() {
        xcb_atom_t selection = Atom("_NET_SYSTEM_TRAY_S" + std::to_string(m_screen));
        std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
            xcb_get_selection_owner_reply(m_xcb, xcb_get_selection_owner(m_xcb, selection),
                                          nullptr),
            &std::free);
        if (!owner || owner->owner == XCB_WINDOW_NONE) return false;
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = owner->owner;
        message.type = Atom("_NET_SYSTEM_TRAY_OPCODE");
        message.data.data32[0] = XCB_CURRENT_TIME;
        message.data.data32[1] = 0;  // request dock
        message.data.data32[2] = m_window;
        xcb_send_event(m_xcb, 0, owner->owner, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(m_xcb);
        return true;
    }

    // Waits until the icon has had a press of `button`.
    bool WaitForPress(int button) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_xcb)) {
                const bool hit =
                    (event->response_type & 0x7f) == XCB_BUTTON_PRESS &&
                    reinterpret_cast<xcb_button_press_event_t*>(event)->detail == button;
                std::free(event);
                if (hit) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

  private:
    xcb_atom_t Atom(const std::string& name) {
        auto cookie =
            xcb_intern_atom(m_xcb, 0, static_cast<std::uint16_t>(name.size()), name.c_str());
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(m_xcb, cookie, nullptr), &std::free);
        return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }

    int m_screen = 0;
    xcb_connection_t* m_xcb;
    xcb_window_t m_window = XCB_WINDOW_NONE;
};

class SystemTray : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::UseTestDisplay()) << "no test X server";
        ASSERT_TRUE(platform::DisplayAvailable());
    }
};

}  // namespace

TEST_F(SystemTray, ExistsWhileATrayRuns) {
    EXPECT_FALSE(platform::SystemTrayExists()) << "the plain session has no tray";
    TrayHost tray;
    ASSERT_TRUE(tray.Ready()) << tray.Log();
    EXPECT_TRUE(platform::SystemTrayExists());
    ASSERT_TRUE(tray.Stop());
    EXPECT_FALSE(platform::SystemTrayExists()) << "the tray's selection went with it";
}

TEST_F(SystemTray, HostListsAndClicksDockedIcons) {
    TrayHost tray;
    ASSERT_TRUE(tray.Ready()) << tray.Log();
    EXPECT_TRUE(tray.Read().icons.empty());

    DockedIcon icon;
    ASSERT_TRUE(icon.Dock());
    TrayHost::Contents contents = tray.WaitForIcons(1);
    ASSERT_NE(contents.tray, kNoWindow);
    ASSERT_EQ(contents.icons, std::vector<HWND>{icon.Window()}) << tray.Log();

    std::optional<POINT> centre = TrayHost::SettledCentre(contents.icons[0]);
    ASSERT_TRUE(centre.has_value());
    ASSERT_TRUE(platform::MovePointer(centre->x, centre->y));
    ASSERT_TRUE(platform::SendButton(1, true));
    ASSERT_TRUE(platform::SendButton(1, false));
    EXPECT_TRUE(icon.WaitForPress(1));
}
