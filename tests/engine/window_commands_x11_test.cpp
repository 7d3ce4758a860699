// Window commands on real windows: what the window manager reports after
// macros find, activate, minimise, move, size, close and wait for probes.
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstring>

#include "window_commands_fixture.h"

namespace {

// Drives window commands against probe windows on the test display and checks the results through
// later commands or through the platform layer directly. Open waits until the window manager lists
// each probe, so commands do not race window creation. Lookups that find nothing answer 0 but
// leave the macro ok, and geometry lookups also record last error 111. Search options stay set in
// the engine from line to line. OwnWindow stands in for a window of this process, and a stopper
// thread ends an unlimited wait through RequestStopAll.
TEST_F(WindowCommands, FindHonoursTheSearchOptions) {
    ProbeWindow probe("Untitled - Probe Pad",
                      {.dialogTitle = "Probe Save Dialog", .hidden = false, .keepOpen = false});
    Open(probe, "Untitled - Probe Pad");
    struct Case {
        const char* option;  // applied before the lookup, when given
        const char* line;
        int result;
    };
    // Options carry over, so each row sees every option set by earlier rows. After
    // DisableWildcards a leading * is taken literally, and with regex wildcards "Probe P" matches
    // part of the title while "^Probe" fails because the title starts with Untitled.
    const Case cases[] = {
        {nullptr, "FindWindow(\"*Probe Pad\")", 1},
        {nullptr, "FindWindow(\"Untitled - Probe ???\")", 1},
        {nullptr, "FindWindow(\"Untitled - Probe Pad\")", 1},
        {nullptr, "FindWindow(\"*Probe Pen\")", 0},
        {nullptr, "FindWindow(\"Probe Save Dialog\")", 0},  // owned: only with child searches
        {"IncludeChildren", "FindWindow(\"Probe Save Dialog\")", 1},
        {"ExcludeChildren", "FindWindow(\"Probe Save Dialog\")", 0},
        {"DisableWildcards", "FindWindow(\"*Probe Pad\")", 0},
        {"DisableWildcards", "FindWindow(\"Untitled - Probe Pad\")", 1},
        {"EnableWildcards", "FindWindow(\"*Probe Pad\")", 1},
        {"EnableRegExWildcards", "FindWindow(\"Probe P\")", 1},
        {"enableregexwildcards", "FindWindow(\"Pad$\")", 1},
        {"EnableRegExWildcards", "FindWindow(\"^Probe\")", 0},
        {"DisableRegExWildcards", "FindWindow(\"Probe P\")", 0},
    };
    for (const Case& c : cases) {
        if (c.option) {
            ASSERT_TRUE(Run(std::string("SetWindowSearchOption(") + c.option + ")")) << c.option;
        }
        EXPECT_EQ(Run(c.line), c.result) << (c.option ? c.option : "defaults") << ": " << c.line;
    }
    // An unknown option name is an error rather than a plain false answer: IsOk turns false and
    // the code is 108.
    EXPECT_FALSE(Run("SetWindowSearchOption(Sideways)"));
    EXPECT_FALSE(m_macro.IsOk());
    EXPECT_EQ(m_macro.GetLastError(), 108u);
}

TEST_F(WindowCommands, ActivateMinimiseMaximiseAndRestore) {
    // The second probe gives the first a window to take focus from.
    ProbeWindow first("Probe First"), second("Probe Second");
    const HWND a = Open(first, "Probe First");
    Open(second, "Probe Second");

    ASSERT_TRUE(Run("ActivateWindow(\"Probe First\")"));
    EXPECT_TRUE(Run("WindowActive(\"Probe First\")"));
    EXPECT_FALSE(Run("WindowActive(\"Probe Fir\")"));  // whole title, no wildcards
    ASSERT_TRUE(Run("GetActiveWindow(%ACTIVE)"));
    EXPECT_EQ(Var("%ACTIVE"), "Probe First");

    EXPECT_TRUE(Run("MinimizeWindow(\"Probe First\")"));  // it was visible
    EXPECT_TRUE(platform::IsWindowMinimized(a));
    // Activation brings a minimised window back.
    ASSERT_TRUE(Run("ActivateWindow(\"Probe First\")"));
    EXPECT_FALSE(platform::IsWindowMinimized(a));
    // ActiveWindow must return the same id that Open got from the window manager.
    EXPECT_EQ(platform::ActiveWindow(), a);

    EXPECT_TRUE(Run("MaximizeWindow(\"Probe First\")"));
    EXPECT_TRUE(platform::IsWindowMaximized(a));
    EXPECT_TRUE(Run("NormalizeWindow()"));  // the foreground window
    EXPECT_FALSE(platform::IsWindowMaximized(a));

    // Each command on a title that matches nothing answers 0 without putting the macro in error.
    for (const char* line :
         {"ActivateWindow(\"No Such Probe\")", "MinimizeWindow(\"No Such Probe\")",
          "MaximizeWindow(\"No Such Probe\")", "NormalizeWindow(\"No Such Probe\")",
          "FindWindow(\"No Such Probe\")", "CloseWindow(\"No Such Probe\")",
          "QuitProgram(\"No Such Probe\")"}) {
        EXPECT_FALSE(Run(line)) << line;
        EXPECT_TRUE(m_macro.IsOk()) << line;
    }
}

TEST_F(WindowCommands, ShowCommandsOnAHiddenWindow) {
    ProbeWindow probe("Probe Never Shown", {.dialogTitle = "", .hidden = true, .keepOpen = false});
    ASSERT_TRUE(probe.WaitForLine("ready"));
    const HWND window = testsupport::WaitForWindow("Probe Never Shown", false).id;
    EXPECT_FALSE(Run("FindWindow(\"Probe Never Shown\")"));  // lookups skip hidden windows

    // The answer is whether it was visible before; maximising shows it.
    EXPECT_FALSE(platform::ShowWindow(window, platform::ShowCommand::Minimize).value_or(true));
    EXPECT_FALSE(platform::ShowWindow(window, platform::ShowCommand::Maximize).value_or(true));
    // Waits until the window manager lists it as visible before the maximised state is checked.
    testsupport::WaitForWindow("Probe Never Shown", true);
    EXPECT_TRUE(platform::IsWindowMaximized(window));
    // Once shown, the window can be found, and the answer is 1 because it was visible.
    EXPECT_TRUE(Run("MinimizeWindow(\"Probe Never Shown\")"));
    EXPECT_TRUE(platform::IsWindowMinimized(window));
}

TEST_F(WindowCommands, PositionAndSizeIncludeTheFrame) {
    ProbeWindow probe("Probe Geometry");
    Open(probe, "Probe Geometry");
    ASSERT_TRUE(Run("GetWindowSize(\"Probe Geometry\",%W,%H)"));
    EXPECT_GE(IntVar("%W"), 320);
    EXPECT_GT(IntVar("%H"), 200);  // the client is 320 x 200; the title bar is added

    ASSERT_TRUE(Run("MoveWindow(\"Probe Geometry\",100,120)"));
    ASSERT_TRUE(Run("GetWindowPosition(\"Probe Geometry\",%X,%Y)"));
    // Positions are the outer frame's corner, so they read back exactly as moved.
    EXPECT_EQ(Var("%X"), "100");
    EXPECT_EQ(Var("%Y"), "120");

    ASSERT_TRUE(Run("ResizeWindow(\"Probe Geometry\",500,400)"));
    ASSERT_TRUE(Run("GetWindowSize(\"Probe Geometry\",%W,%H)"));
    // Sizes are outer sizes, frame included, so they read back exactly as set.
    EXPECT_EQ(Var("%W"), "500");
    EXPECT_EQ(Var("%H"), "400");
    ASSERT_TRUE(Run("GetWindowPosition(\"Probe Geometry\",%X,%Y)"));
    EXPECT_EQ(Var("%X"), "100");  // the corner stays
    EXPECT_EQ(Var("%Y"), "120");

    const std::optional<POINT> screen = platform::ScreenSize();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(Run("CenterWindow(\"Probe Geometry\")"));
    ASSERT_TRUE(Run("GetWindowPosition(\"Probe Geometry\",%X,%Y)"));
    // Centring uses the 500 x 400 outer size with integer division; on a 1280 x 1024 screen X is
    // (1280 - 500) / 2 = 390 and Y is (1024 - 400) / 2 = 312.
    EXPECT_EQ(IntVar("%X"), (screen->x - 500) / 2);
    EXPECT_EQ(IntVar("%Y"), (screen->y - 400) / 2);

    for (const char* line :
         {"GetWindowPosition(\"No Such Probe\",%X,%Y)", "GetWindowSize(\"No Such Probe\",%X,%Y)",
          "MoveWindow(\"No Such Probe\",1,1)", "ResizeWindow(\"No Such Probe\",10,10)",
          "CenterWindow(\"No Such Probe\")"}) {
        EXPECT_FALSE(Run(line)) << line;
        EXPECT_TRUE(m_macro.IsOk()) << line;  // recorded, not an error
        EXPECT_EQ(m_macro.GetLastError(), 111u) << line;
    }
}

// CloseWindow returns once the program has handled the request: a program
// that asks first has asked, one that closes at once is gone.
TEST_F(WindowCommands, CloseWaitsForTheProgramAndQuitDoesNot) {
    // keepOpen makes this probe log the close request and stay open.
    ProbeWindow asking("Probe Asks To Save",
                       {.dialogTitle = "", .hidden = false, .keepOpen = true});
    Open(asking, "Probe Asks To Save");
    EXPECT_TRUE(Run("CloseWindow(\"Probe Asks To Save\")"));
    const std::vector<std::string> lines = asking.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "close requested"), lines.end());
    EXPECT_TRUE(Run("FindWindow(\"Probe Asks To Save\")"));  // the program chose to stay

    ProbeWindow closing("Probe Closes");
    Open(closing, "Probe Closes");
    // This probe closes when asked, and CloseWindow waits for that, so the lookup right after it
    // finds nothing.
    EXPECT_TRUE(Run("CloseWindow(\"Probe Closes\")"));
    EXPECT_FALSE(Run("FindWindow(\"Probe Closes\")"));

    ProbeWindow quitting("Probe Quits");
    Open(quitting, "Probe Quits");
    // QuitProgram does not wait, so the test waits with a limit of 20 for the window to close
    // before looking it up.
    EXPECT_TRUE(Run("QuitProgram(\"Probe Quits\")"));
    EXPECT_TRUE(Run("WaitForWindowToClose(\"Probe Quits\",20)"));
    EXPECT_FALSE(Run("FindWindow(\"Probe Quits\")"));
}

TEST_F(WindowCommands, WindowListSkipsOwnedWindowsAndNeverRunsPastItsEnd) {
    ProbeWindow shown("Probe Listed",
                      {.dialogTitle = "Probe Listed Dialog", .hidden = false, .keepOpen = false});
    ProbeWindow hidden("Probe Hidden", {.dialogTitle = "", .hidden = true, .keepOpen = false});
    Open(shown, "Probe Listed");
    ASSERT_TRUE(hidden.WaitForLine("ready"));
    testsupport::WaitForWindow("Probe Hidden", false);

    // Collects the title from GetFirstWindow and from each GetNextWindow that follows, up to the
    // first 0; if GetFirstWindow answers 0 the list is empty.
    const auto list = [&](const std::string& filter) {
        std::vector<std::string> titles;
        if (!Run("GetFirstWindow(%W," + filter + ")")) return titles;
        titles.push_back(Var("%W"));
        while (Run("GetNextWindow(%W)")) titles.push_back(Var("%W"));
        return titles;
    };
    const auto has = [](const std::vector<std::string>& titles, const char* title) {
        return std::find(titles.begin(), titles.end(), title) != titles.end();
    };
    struct Case {
        const char* filter;
        bool listed, hidden;
    };
    // The filter names are case-insensitive, as INVISIBLE shows. The dialog owned by the shown
    // probe and any untitled entry must never appear, whatever the filter.
    for (const Case& c :
         {Case{"Visible", true, false}, Case{"INVISIBLE", false, true}, Case{"All", true, true}}) {
        const std::vector<std::string> titles = list(c.filter);
        EXPECT_EQ(has(titles, "Probe Listed"), c.listed) << c.filter;
        EXPECT_EQ(has(titles, "Probe Hidden"), c.hidden) << c.filter;
        EXPECT_FALSE(has(titles, "Probe Listed Dialog")) << c.filter;
        EXPECT_FALSE(has(titles, "")) << c.filter;
    }
    // Past the end it stays at the end.
    EXPECT_FALSE(Run("GetNextWindow(%W)"));
    // A second call past the end must answer 0 as well.
    EXPECT_FALSE(Run("GetNextWindow(%W)"));
}

TEST_F(WindowCommands, WaitsAnswerAtOnceOrWhenTheWindowComes) {
    ProbeWindow probe("Probe Waited For");
    Open(probe, "Probe Waited For");
    // A limit of 0 checks just once: a present window answers 1 and an absent one 0, and
    // WaitForWindowToClose answers the other way round.
    EXPECT_TRUE(Run("WaitForWindow(\"Probe Waited For\",0)"));
    EXPECT_FALSE(Run("WaitForWindow(\"Probe Not There\",0)"));
    EXPECT_TRUE(Run("WaitForWindowToClose(\"Probe Not There\",0)"));
    EXPECT_FALSE(Run("WaitForWindowToClose(\"Probe Waited For\",0)"));

    // The probe is started but not waited for, so WaitForWindow must keep looking until it appears
    // within the limit of 30.
    ProbeWindow late("Probe Comes Later");
    EXPECT_TRUE(Run("WaitForWindow(\"Probe Comes Later\",30)"));
}

TEST_F(WindowCommands, AStopRequestEndsAWaitWithoutLimit) {
    // After 300 ms another thread asks every macro to stop; the wait below has no limit, so only
    // that request can end it with 0.
    std::thread stopper([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        CMacro::RequestStopAll();
    });
    EXPECT_FALSE(Run("WaitForWindow(\"Probe That Never Comes\")"));
    stopper.join();
    // Clearing the request keeps it from ending waits later on.
    CMacro::ClearStopRequest();
}

TEST_F(WindowCommands, AWindowThatHasGoneAnswersFalse) {
    HWND gone = kNoWindow;
    {
        // The probe is destroyed at the end of this block, leaving an id whose window no longer
        // exists.
        ProbeWindow probe("Probe Gone");
        gone = Open(probe, "Probe Gone");
    }
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !platform::WindowExists(gone); }));
    // Each platform call on the vanished id must report failure, either as false or as an empty
    // optional.
    EXPECT_FALSE(platform::RequestWindowClose(gone, true));
    EXPECT_FALSE(platform::ShowWindow(gone, platform::ShowCommand::Maximize).has_value());
    EXPECT_FALSE(platform::GetWindowRect(gone).has_value());
    EXPECT_FALSE(platform::SetWindowRect(gone, RECT{0, 0, 100, 100}));
    EXPECT_FALSE(platform::ActivateWindow(gone));
    // The connection survived the errors.
    ProbeWindow after("Probe After");
    Open(after, "Probe After");
    EXPECT_TRUE(Run("FindWindow(\"Probe After\")"));
}

// A window of this very process, as the editor's main window would be:
// titled and carrying this process's id.
class OwnWindow {
  public:
    // A separate X connection makes the window belong to this process rather than to a probe; the
    // title goes into WM_NAME as STRING, and _NET_WM_PID holds getpid().
    explicit OwnWindow(const std::string& title) : m_c(xcb_connect(nullptr, nullptr)) {
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        m_window = xcb_generate_id(m_c);
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 100, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING,
                            8, static_cast<std::uint32_t>(title.size()), title.data());
        const auto pid = static_cast<std::uint32_t>(getpid());
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_window, Atom("_NET_WM_PID"),
                            XCB_ATOM_CARDINAL, 32, 1, &pid);
        // The window is mapped and the requests are flushed so the server gets them now; the test
        // then waits for the window to be listed.
        xcb_map_window(m_c, m_window);
        xcb_flush(m_c);
    }
    // Closing the connection also makes the server destroy the window it created.
    ~OwnWindow() { xcb_disconnect(m_c); }
    OwnWindow(const OwnWindow&) = delete;
    OwnWindow& operator=(const OwnWindow&) = delete;

  private:
    // Interns the atom and creates it if needed, since only_if_exists is 0. A failed request gives
    // XCB_ATOM_NONE, and the reply allocated by xcb is freed here.
    xcb_atom_t Atom(const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_c, xcb_intern_atom(m_c, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return atom;
    }

    xcb_connection_t* m_c;
    xcb_window_t m_window = XCB_WINDOW_NONE;
};

TEST_F(WindowCommands, GetOrvandelWindowNamesThisProcesssWindow) {
    ProbeWindow other("Probe Of Another Process");
    Open(other, "Probe Of Another Process");
    // Another process's window does not count, so the command answers 1 but leaves %OWN empty.
    ASSERT_TRUE(Run("GetOrvandelWindow(%OWN)"));
    EXPECT_EQ(Var("%OWN"), "");  // none of this process's yet

    OwnWindow own("Probe Engine Window");
    testsupport::WaitForWindow("Probe Engine Window");
    ASSERT_TRUE(Run("GetOrvandelWindow(%OWN)"));
    // Once a window carries this process's id, its title is the answer.
    EXPECT_EQ(Var("%OWN"), "Probe Engine Window");
}

}  // namespace
