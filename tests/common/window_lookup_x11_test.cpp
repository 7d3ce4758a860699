// Looking windows up by title among real windows on the test X server.
#include <gtest/gtest.h>

#include <memory>

#include "common/window_lookup.h"
#include "harness/x11_test_display.h"
#include "platform/display.h"

namespace {

using testsupport::ProbeWindow;
using testsupport::WaitForWindow;

// Each test starts two probe windows on the test X server: a visible main window that owns a
// dialog, and a hidden one.
class WindowLookupX11 : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::UseTestDisplay()) << "no test X server";
        m_main = std::make_unique<ProbeWindow>(
            "Lookup Editor - Alpha",
            ProbeWindow::Options{.dialogTitle = "Lookup Find [dialog]", .hidden = false});
        m_hidden = std::make_unique<ProbeWindow>(
            "Lookup Hidden", ProbeWindow::Options{.dialogTitle = "", .hidden = true});
        // Waiting for each probe's "ready" line and then for the window titles keeps the lookups
        // from racing window creation.
        ASSERT_TRUE(m_main->WaitForLine("ready"));
        ASSERT_TRUE(m_hidden->WaitForLine("ready"));
        m_mainId = WaitForWindow("Lookup Editor - Alpha").id;
        m_dialogId = WaitForWindow("Lookup Find [dialog]").id;
        WaitForWindow("Lookup Hidden", false);
    }
    std::unique_ptr<ProbeWindow> m_main;
    std::unique_ptr<ProbeWindow> m_hidden;
    HWND m_mainId = kNoWindow;
    HWND m_dialogId = kNoWindow;
};

TEST_F(WindowLookupX11, FindsByExactTitlePatternAndExpression) {
    enum Expect { kNone, kMain, kDialog };
    struct Case {
        const char* title;
        int children, wildcards, regex;
        Expect expected;
    };
    // Rows give the title and the children, wildcards and regex flags for LookupWindowByTitle.
    // Exact titles compare case-sensitively and in full; the regex flag is used with wildcards on,
    // and then the expression searches anywhere in the title; the owned dialog is only found with
    // child searches; the hidden window is never found.
    const Case cases[] = {
        {"Lookup Editor - Alpha", 0, 0, 0, kMain},
        {"Lookup Editor", 0, 0, 0, kNone},
        {"lookup editor - alpha", 0, 0, 0, kNone},
        {"*Alpha", 0, 0, 0, kNone},  // no wildcards: taken literally
        {"*Alpha", 0, 1, 0, kMain},
        {"Lookup Edit*", 0, 1, 0, kMain},
        {"Lookup Editor - Alph?", 0, 1, 0, kMain},
        {"*[dialog]", 0, 1, 0, kNone},  // owned: only with child searches
        {"*[dialog]", 1, 1, 0, kDialog},
        {"Lookup Find [dialog]", 1, 0, 0, kDialog},
        {"Editor - Al", 0, 1, 1, kMain},
        {"^Lookup (Find|Hidden)", 0, 1, 1, kNone},
        {"^Lookup (Find|Hidden)", 1, 1, 1, kDialog},
        {"\\[dialog\\]$", 1, 1, 1, kDialog},
        {"Lookup Hidden", 1, 0, 0, kNone},  // never visible
        {"Lookup Hid*", 1, 1, 0, kNone},
        {"(unbalanced", 1, 1, 1, kNone},
    };
    for (const Case& c : cases) {
        // kNone maps to kNoWindow, the answer when nothing matches.
        const HWND expected = c.expected == kMain     ? m_mainId
                              : c.expected == kDialog ? m_dialogId
                                                      : kNoWindow;
        EXPECT_EQ(LookupWindowByTitle(c.title, c.children, c.wildcards, c.regex), expected)
            << c.title << " children=" << c.children << " wildcards=" << c.wildcards
            << " regex=" << c.regex;
    }
}

TEST_F(WindowLookupX11, WildcardFindWindowTakesExpressionsAndSkipsOwnedWindows) {
    // Taken as an expression: "Alpha$" anchors only the end of the title.
    EXPECT_EQ(WildcardFindWindow("Alpha$"), m_mainId);
    EXPECT_EQ(WildcardFindWindow("^Lookup Ed.*Al"), m_mainId);
    // The dialog's title matches this expression, yet the dialog is owned, so nothing is found.
    EXPECT_EQ(WildcardFindWindow("Find \\[dialog"), kNoWindow);
    EXPECT_EQ(WildcardFindWindow("Lookup Hidden"), kNoWindow);
}

TEST_F(WindowLookupX11, TheTopmostOfSeveralMatchesWins) {
    ProbeWindow second("Lookup Editor - Beta");
    ASSERT_TRUE(second.WaitForLine("ready"));
    const HWND beta = WaitForWindow("Lookup Editor - Beta").id;
    // Activating main, then Beta, then main again shows the answer follows stacking order both
    // ways, not creation order.
    for (HWND top : {m_mainId, beta, m_mainId}) {
        ASSERT_TRUE(platform::ActivateWindow(top));
        EXPECT_EQ(LookupWindowByTitle("Lookup Editor*", 0, 1, 0), top);
        EXPECT_EQ(WildcardFindWindow("^Lookup Editor"), top);
    }
}

TEST_F(WindowLookupX11, TitlesAreReadUpTo255Characters) {
    // A 312-character title, longer than the 255 characters read back.
    const std::string longTitle = "Lookup long " + std::string(300, 'x');
    ProbeWindow probe(longTitle);
    ASSERT_TRUE(probe.WaitForLine("ready"));
    const HWND id = WaitForWindow(longTitle).id;
    EXPECT_EQ(GetWindowTextA(id), longTitle.substr(0, 255));
    // Lookups compare against the cut title, so the full title misses and its first 255 characters
    // hit.
    EXPECT_EQ(LookupWindowByTitle(longTitle.c_str(), 0, 0, 0), kNoWindow);
    EXPECT_EQ(LookupWindowByTitle(longTitle.substr(0, 255).c_str(), 0, 0, 0), id);
    EXPECT_EQ(GetWindowTextA(m_mainId), "Lookup Editor - Alpha");
}

}  // namespace
