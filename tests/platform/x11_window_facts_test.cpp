// What the X11 backend reads from and does to windows whose programs differ
// from the probe's defaults: titles in other encodings, owners nobody sees,
// the window manager's own windows, windows that refuse the focus and
// windows with a size grid.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "harness/x11_test_display.h"
#include "platform/diagnostics.h"
#include "platform/display.h"
#include "platform/window_control.h"

namespace {

using testsupport::FocusedProbe;
using testsupport::ProbeWindow;
using testsupport::WaitForWindow;

// Fixture for the X11 facts tests: SetUp fails the test at once when no test X server can be used,
// and routes every problem the platform layer reports into m_problems so a test can check how many
// there were and what they say.
class X11WindowFacts : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::UseTestDisplay()) << "no test X server";
        ASSERT_TRUE(platform::DisplayAvailable());
        // The sink captures `this`, so TearDown must clear it; otherwise a later report would be
        // appended to the vector of a fixture that no longer exists.
        platform::SetProblemSink([this](const std::string& text) { m_problems.push_back(text); });
    }
    void TearDown() override { platform::SetProblemSink({}); }

    std::vector<std::string> m_problems;
};

// The window manager's client list, read on a connection of the test's own.
std::vector<xcb_window_t> ClientList() {
    // Uses a separate connection, closed by the deleter on every return path. An empty list means
    // the connection, the atom or the property could not be had, and then every visible window
    // fails the check below.
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> c(xcb_connect(nullptr, nullptr),
                                                                   &xcb_disconnect);
    if (xcb_connection_has_error(c.get())) return {};
    // sizeof counts the terminating null, hence the minus one. only_if_exists is 1, so the lookup
    // never creates the atom.
    const char name[] = "_NET_CLIENT_LIST";
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(c.get(), xcb_intern_atom(c.get(), 1, sizeof name - 1, name), nullptr),
        &std::free);
    if (!atom) return {};
    // The root of the first screen in the setup, which is where the window manager keeps its
    // client list.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c.get())).data->root;
    // The length argument is in 32-bit units, so at most 4096 window ids are read. The requested
    // type is WINDOW.
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> list(
        xcb_get_property_reply(
            c.get(), xcb_get_property(c.get(), 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 4096),
            nullptr),
        &std::free);
    if (!list) return {};
    auto* data = static_cast<const xcb_window_t*>(xcb_get_property_value(list.get()));
    // The value length is in bytes, so dividing by 4 turns it into a count of 32-bit window ids;
    // for example, 40 bytes give 10 windows.
    return std::vector<xcb_window_t>(data, data + xcb_get_property_value_length(list.get()) / 4);
}

// The size of the window itself, without the window manager's frame.
std::pair<int, int> ClientSize(HWND window) {
    // Asks for the geometry of the client window itself, not the frame window the manager puts
    // around it. Any failed request yields {0, 0}, which never passes the grid check in the size
    // test.
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> c(xcb_connect(nullptr, nullptr),
                                                                   &xcb_disconnect);
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(c.get(), xcb_get_geometry(c.get(), window), nullptr), &std::free);
    return geometry ? std::pair<int, int>{geometry->width, geometry->height}
                    : std::pair<int, int>{0, 0};
}

// Each case gives the title as raw bytes of the named property type, and the UTF-8 text the
// backend must make of them.
TEST_F(X11WindowFacts, TitlesAreReadInTheirOwnEncoding) {
    struct Case {
        const char* what;
        std::string nameType;
        std::string bytes;
        std::string title;
    } cases[] = {
        // As a terminal writes "Utf Café € 中" in a UTF-8 locale: Latin-1 on
        // the right half, then Latin-9 for the euro sign, then JIS X 0208.
        {"compound text of three sets", "compound", "Probe Caf\xE9 \x1B-b\xA4 \x1B$(BCf",
         "Probe Caf\xC3\xA9 \xE2\x82\xAC \xE4\xB8\xAD"},
        {"compound text with a UTF-8 segment", "compound",
         "Probe \x1B%G\xD0\xB6\xE4\xB8\xAD\x1B%@ end", "Probe \xD0\xB6\xE4\xB8\xAD end"},
        {"compound text in Chinese and Korean", "compound", "Probe \x1B$)A\xD6\xD0 \x1B$)C\xC7\xD1",
         "Probe \xE4\xB8\xAD \xED\x95\x9C"},
        {"Latin-1", "string", "Probe d\xE9j\xE0 vu", "Probe d\xC3\xA9j\xC3\xA0 vu"},
    };
    for (const Case& c : cases) {
        // A fresh probe is made for each case, so each title is looked up only while its own
        // program runs.
        ProbeWindow probe(c.bytes, {.nameType = c.nameType});
        ASSERT_TRUE(probe.WaitForLine("ready")) << c.what;
        // The window is found by its decoded title, so even the lookup depends on the decoding
        // being right.
        const platform::TopLevelWindow window = WaitForWindow(c.title);
        EXPECT_EQ(platform::ReadWindowTitle(window.id), c.title) << c.what;
    }
}

TEST_F(X11WindowFacts, OnlyWindowsTheManagerShowsAreVisibleAndHiddenOwnersDoNotCount) {
    ProbeWindow probe("Probe with a hidden owner", {.hiddenOwner = true});
    ASSERT_TRUE(probe.WaitForLine("ready"));
    const platform::TopLevelWindow window = WaitForWindow("Probe with a hidden owner");
    // A window whose owner is hidden is reported with no owner at all.
    EXPECT_EQ(window.owner, kNoWindow);

    // The client list is read once, and every window the backend calls visible must appear in it.
    const std::vector<xcb_window_t> managed = ClientList();
    for (const platform::TopLevelWindow& listed : platform::ListTopLevelWindows()) {
        if (!listed.visible) continue;
        EXPECT_NE(std::find(managed.begin(), managed.end(), listed.id), managed.end())
            << "listed as visible but not managed: \"" << listed.title << "\"";
    }
}

TEST_F(X11WindowFacts, AWindowThatRefusesTheFocusIsNotActivated) {
    // Another probe holds the focus, so an activation of the refusing window would have a focus to
    // take away.
    FocusedProbe holder("Probe holding the focus");
    ProbeWindow refuser("Probe refusing the focus", {.noFocus = true});
    ASSERT_TRUE(refuser.WaitForLine("ready"));
    const HWND window = WaitForWindow("Probe refusing the focus").id;

    // Both focus queries are expected to report nothing, which is why exactly one problem is
    // expected after the failed activation.
    EXPECT_FALSE(platform::WindowTakesFocus(window));
    EXPECT_TRUE(platform::WindowTakesFocus(holder.Window()));
    EXPECT_FALSE(platform::ActivateWindow(window));
    ASSERT_EQ(m_problems.size(), 1u);
    EXPECT_NE(m_problems[0].find("does not take the keyboard focus"), std::string::npos)
        << m_problems[0];
}

TEST_F(X11WindowFacts, ASizeIsTakenAsTheWindowsSizeGridAllowsIt) {
    // Worked sizes: asked 500 by 360 with base 4, width 4 + 6 × 82 = 496 and height 4 + 13 × 27 =
    // 355, the largest grid sizes not above what was asked.
    constexpr int kStepWidth = 6, kStepHeight = 13, kBase = 4;
    ProbeWindow probe("Probe with a size grid",
                      {.stepWidth = kStepWidth, .stepHeight = kStepHeight});
    ASSERT_TRUE(probe.WaitForLine("ready"));
    const HWND window = WaitForWindow("Probe with a size grid").id;
    const std::optional<RECT> before = platform::GetWindowRect(window);
    ASSERT_TRUE(before.has_value());

    const RECT asked{before->left, before->top, before->left + 500, before->top + 360};
    ASSERT_TRUE(platform::SetWindowRect(window, asked));
    // The program cuts its size down to its grid.
    int clientWidth = 0, clientHeight = 0;
    // The program resizes itself after the request, so the size is polled. The width bound keeps a
    // smaller size that already sits on the grid from ending the wait.
    const bool onGrid = testsupport::WaitUntil([&] {
        std::tie(clientWidth, clientHeight) = ClientSize(window);
        return (clientWidth - kBase) % kStepWidth == 0 &&
               (clientHeight - kBase) % kStepHeight == 0 && clientWidth > 320;
    });
    EXPECT_TRUE(onGrid) << clientWidth << "x" << clientHeight;
    const std::optional<RECT> after = platform::GetWindowRect(window);
    ASSERT_TRUE(after.has_value());
    // The outer width may be cut by less than one step, and it may never exceed the width that was
    // asked for.
    EXPECT_GT(after->right - after->left, 500 - kStepWidth);
    EXPECT_LE(after->right - after->left, 500);
    // gtest evaluates the streamed message only when the check fails, and then m_problems is not
    // empty, so indexing its first element is valid.
    EXPECT_TRUE(m_problems.empty()) << "the wait for the new size ran out: " << m_problems[0];
}

}  // namespace
