// Clipboard, screen pixels, idle time, pings and the bell on the test X
// server: the clipboard is checked against the real xclip on the other side,
// pixels against a probe filled with a known colour, pings against a probe
// that answers and one that is stopped.
#include <unistd.h>
#include <xcb/xcb.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ov_process.h"
#include "platform/atomic_file.h"
#include "platform/clipboard.h"
#include "platform/keyboard.h"
#include "platform/processes.h"
#include "support/child_process.h"
#include "window_commands_fixture.h"

namespace {

constexpr char kXclipLimit[] = "timeout 30 ";

// What a shell command wrote to its standard output; it is ended after a
// generous limit.
std::string Output(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen((kXclipLimit + command).c_str(), "r");
    if (!pipe) return out;
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

std::string XclipOut(const std::string& target = "UTF8_STRING") {
    return Output("xclip -o -selection clipboard -t " + target);
}

// xclip takes the clipboard for the file's contents and stays in the
// background until another program takes it. It takes the clipboard only
// after it has gone to the background: the wait ends once it serves the text.
void XclipIn(const std::string& file, const std::string& target = "UTF8_STRING") {
    ASSERT_EQ(std::system((kXclipLimit + std::string("xclip -i -selection clipboard -t ") + target +
                           " " + file + " >/dev/null 2>&1")
                              .c_str()),
              0);
    const std::string contents = testsupport::ReadFile(file);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return XclipOut(target) == contents; }))
        << "xclip never served its text";
}

// A text larger than one X request, so it travels in INCR pieces.
std::string LargeText() {
    std::string text;
    for (int i = 0; text.size() < (std::size_t{3} << 20); ++i)
        text += "line " + std::to_string(i) + " \xC3\xA4\xE2\x82\xAC\n";
    return text;
}

class DesktopFacts : public WindowCommands {
  protected:
    std::string File(const std::string& name) const { return m_settings.Dir().File(name); }
};

TEST_F(DesktopFacts, SetClipboardTextIsReadByXclip) {
    const std::string texts[] = {"New text",
                                 "Gr\xC3\xBC\xC3\x9F"
                                 "e \xE6\x97\xA5\xE6\x9C\xAC",
                                 "", LargeText()};
    for (const std::string& text : texts) {
        COVEngine::SaveVariable("%TEXT", text);
        ASSERT_EQ(Run("SetClipboard(%TEXT)"), 1) << text.substr(0, 20);
        EXPECT_EQ(m_macro.GetLastError(), 0u);
        const std::string read = XclipOut();
        EXPECT_EQ(read.size(), text.size());
        EXPECT_TRUE(read == text) << text.substr(0, 20);
    }
    // STRING readers get Latin-1; characters outside it become '?'.
    COVEngine::SaveVariable("%TEXT",
                            "Gr\xC3\xBC\xC3\x9F"
                            "e \xE6\x97\xA5");
    ASSERT_EQ(Run("SetClipboard(%TEXT)"), 1);
    EXPECT_EQ(XclipOut("STRING"),
              "Gr\xFC\xDF"
              "e ?");
}

TEST_F(DesktopFacts, ClipboardOutlivesTheMacroThatSetIt) {
    testsupport::OvProcess ov;
    const pid_t pid = ov.Start(ov.Macro("SetClipboard(\"Set by a macro that ended\")\n"));
    ASSERT_EQ(testsupport::OvProcess::WaitWithin(pid), 0) << ov.StandardError();
    EXPECT_EQ(XclipOut(), "Set by a macro that ended");
    // Taking the clipboard ends the holder; the new owner's text is read.
    testsupport::WriteFile(File("next.txt"), "xclip's turn");
    XclipIn(File("next.txt"));
    EXPECT_EQ(XclipOut(), "xclip's turn");
}

// The clipboard holders alive now.
// Whether the process runs on this test's display (holders of other
// displays, another session's, are none of this test's business).
bool OnOurDisplay(std::uint32_t pid) {
    const char* display = std::getenv("DISPLAY");
    const std::string wanted = std::string("DISPLAY=") + (display ? display : "");
    std::string environment;
    if (platform::ReadWholeFile("/proc/" + std::to_string(pid) + "/environ", environment) != 0)
        return false;
    for (std::size_t start = 0; start < environment.size();) {
        const std::size_t end = environment.find('\0', start);
        if (environment.compare(start, end - start, wanted) == 0) return true;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
}

std::vector<std::uint32_t> Holders() {
    std::vector<std::uint32_t> pids;
    for (const platform::ProcessInfo& process : platform::ListProcesses())
        if (process.commandName == "veskclip" && OnOurDisplay(process.pid))
            pids.push_back(process.pid);
    return pids;
}

TEST_F(DesktopFacts, AHolderEndsWhenItsClipboardIsTakenOrItIsTold) {
    ASSERT_EQ(Run("SetClipboard(\"first\")"), 1);
    ASSERT_EQ(Run("SetClipboard(\"second\")"), 1);
    // Each new holder took the clipboard from the one before, which ended.
    ASSERT_TRUE(testsupport::WaitUntil([] { return Holders().size() == 1; }))
        << Holders().size() << " holders";
    EXPECT_EQ(XclipOut(), "second");
    ASSERT_EQ(::kill(static_cast<pid_t>(Holders().front()), SIGTERM), 0);
    ASSERT_TRUE(testsupport::WaitUntil([] { return Holders().empty(); }));
    // Nobody holds the clipboard now: no text, and TRUE.
    COVEngine::SaveVariable("%CLIP", "before");
    EXPECT_EQ(Run("GetClipboard(%CLIP)"), 1);
    EXPECT_EQ(m_macro.GetLastError(), 0u);
    EXPECT_EQ(Var("%CLIP"), "");
}

TEST_F(DesktopFacts, GetClipboardReadsAnyOwnersText) {
    struct Case {
        std::string text;
        std::string target;
        std::string stored;
    };
    const Case cases[] = {
        {"From xclip", "UTF8_STRING", "From xclip"},
        {"\xE6\x97\xA5\xE6\x9C\xAC \xC3\xA4", "UTF8_STRING", "\xE6\x97\xA5\xE6\x9C\xAC \xC3\xA4"},
        {"Caf\xE9", "STRING", "Caf\xC3\xA9"},  // Latin-1 only: read as UTF-8
        {LargeText(), "UTF8_STRING", LargeText()},
        {"\x89PNG\r\n", "image/png", ""},  // no text: empty, and TRUE
    };
    for (const Case& c : cases) {
        testsupport::WriteFile(File("clip"), c.text);
        XclipIn(File("clip"), c.target);
        COVEngine::SaveVariable("%CLIP", "before");
        EXPECT_EQ(Run("GetClipboard(%CLIP)"), 1) << c.target;
        EXPECT_EQ(m_macro.GetLastError(), 0u) << c.target;
        const std::string stored = Var("%CLIP");
        EXPECT_EQ(stored.size(), c.stored.size()) << c.target;
        EXPECT_TRUE(stored == c.stored) << c.target << ": " << stored.substr(0, 40);
    }
    // Our own holder's large text comes back whole too.
    COVEngine::SaveVariable("%TEXT", LargeText());
    ASSERT_EQ(Run("SetClipboard(%TEXT)"), 1);
    ASSERT_EQ(Run("GetClipboard(%BACK)"), 1);
    EXPECT_TRUE(Var("%BACK") == LargeText());
}

// An owner that takes the clipboard and never answers a request.
pid_t StartSilentOwner(int ready, int release, int releaseEnd) {
    return testsupport::ForkChild([ready, release, releaseEnd] {
        ::close(releaseEnd);  // so that the parent's close ends the read below
        xcb_connection_t* xcb = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(xcb)) return 1;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(xcb)).data;
        const xcb_window_t window = xcb_generate_id(xcb);
        xcb_create_window(xcb, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        auto atom = xcb_intern_atom_reply(xcb, xcb_intern_atom(xcb, 0, 9, "CLIPBOARD"), nullptr);
        xcb_set_selection_owner(xcb, window, atom->atom, XCB_CURRENT_TIME);
        std::free(atom);
        std::free(xcb_get_input_focus_reply(xcb, xcb_get_input_focus(xcb), nullptr));
        char byte = 'r';
        if (::write(ready, &byte, 1) != 1) return 1;
        while (::read(release, &byte, 1) > 0) {
        }
        xcb_disconnect(xcb);
        return 0;
    });
}

TEST_F(DesktopFacts, AnOwnerThatNeverAnswersCostsAtMostTheLimit) {
    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t owner = StartSilentOwner(ready[1], release[0], release[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    COVEngine::SaveVariable("%CLIP", "kept");
    EXPECT_EQ(Run("GetClipboard(%CLIP)"), 0);
    EXPECT_TRUE(m_macro.IsOk());
    EXPECT_EQ(m_macro.GetLastError(), 106u);
    EXPECT_EQ(Var("%CLIP"), "kept");
    ::close(release[1]);
    EXPECT_EQ(testsupport::WaitChild(owner), 0);
    for (int fd : {ready[0], ready[1], release[0]}) ::close(fd);
}

TEST_F(DesktopFacts, GetPixelColorReadsTheScreenAsBlueGreenRed) {
    ProbeWindow probe("Probe Colour", {.colour = "3366CC"});
    const HWND window = Open(probe, "Probe Colour");
    ASSERT_TRUE(Run("ActivateWindow(\"Probe Colour\")"));
    const std::optional<RECT> rect = platform::GetWindowRect(window);
    ASSERT_TRUE(rect);
    const std::string x = std::to_string((rect->left + rect->right) / 2);
    const std::string y = std::to_string((rect->top + rect->bottom) / 2);
    ASSERT_EQ(Run("GetPixelColor(" + x + ", " + y + ", %RGB)"), 1);
    EXPECT_EQ(Var("%RGB"), std::to_string(0xCC6633));
    ASSERT_TRUE(Run("GetPixelColorField(%RGB, Red, %RED)"));
    EXPECT_EQ(Var("%RED"), std::to_string(0x33));
    EXPECT_EQ(Run("GetPixelColor(" + x + ", " + y + ")"), 1);  // no variable: nothing stored

    struct Case {
        const char* line;
        std::uint32_t code;
    };
    const Case bad[] = {
        {"GetPixelColor(-1, 5, %RGB)", 122},     // off the screen
        {"GetPixelColor(30000, 5, %RGB)", 122},  // off the screen
        {"GetPixelColor(99999, 5, %RGB)", 122},  // not an X coordinate
    };
    for (const Case& c : bad) {
        EXPECT_EQ(Run(c.line), 0) << c.line;
        EXPECT_EQ(m_macro.GetLastError(), c.code) << c.line;
    }
}

TEST_F(DesktopFacts, IdleMinutesStartAgainAtInput) {
    platform::Keyboard& keyboard = platform::SystemKeyboard();
    keyboard.SendVirtualKey(123, true);
    keyboard.SendVirtualKey(123, false);
    ASSERT_EQ(Run("GetIdleMinutes(%MINS)"), 1);
    EXPECT_EQ(Var("%MINS"), "0");
}

TEST_F(DesktopFacts, IsProgramRespondingPingsTheWindowsProgram) {
    ProbeWindow probe("Probe Pinged");
    Open(probe, "Probe Pinged");
    EXPECT_EQ(Run("IsProgramResponding(\"Probe Pinged\")"), 1);
    EXPECT_EQ(m_macro.GetLastError(), 0u);

    ASSERT_EQ(::kill(probe.Pid(), SIGSTOP), 0);
    EXPECT_EQ(Run("IsProgramResponding(\"Probe Pinged\")"), 0);
    EXPECT_EQ(m_macro.GetLastError(), 0u);
    ASSERT_EQ(::kill(probe.Pid(), SIGCONT), 0);
    EXPECT_EQ(Run("IsProgramResponding(\"Probe Pinged\")"), 1);

    EXPECT_EQ(Run("IsProgramResponding(\"No Such Probe\")"), 0);
    EXPECT_TRUE(m_macro.IsOk());
    EXPECT_EQ(m_macro.GetLastError(), 111u);
}

TEST_F(DesktopFacts, AWindowWithoutPingsOnlyHasToExist) {
    ProbeWindow probe("Probe Unpinged", {.noPing = true});
    Open(probe, "Probe Unpinged");
    ASSERT_EQ(::kill(probe.Pid(), SIGSTOP), 0);
    EXPECT_EQ(Run("IsProgramResponding(\"Probe Unpinged\")"), 1);  // it cannot be asked
    EXPECT_EQ(m_macro.GetLastError(), 0u);
    ASSERT_EQ(::kill(probe.Pid(), SIGCONT), 0);
}

TEST_F(DesktopFacts, BeepRingsTheBell) {
    EXPECT_EQ(Run("Beep()"), 1);
    EXPECT_EQ(m_macro.GetLastError(), 0u);
}

}  // namespace
