// The dialog commands as macro lines, against a scripted dialog host that
// records what each command asked for and answers as told. What the real
// dialogs do is tested with the dialog library; here: which box a command
// asks for, what it stores for each answer, and what it answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/drive_map.h"
#include "common/password_scramble.h"
#include "engine/dialog_host.h"
#include "engine/macro.h"
#include "engine/ov_engine.h"
#include "support/isolated_settings.h"

using testsupport::ReadFile;

namespace {

// Answers every dialog with `response` and the outputs set below; keeps the
// last request of each kind.
class ScriptedDialogHost final : public IDialogHost {
  public:
    // Every dialog returns this code. It defaults to OK, so tests that only inspect the request
    // still see the success path.
    int response = kIdOk;
    // Handed back by InputBox, ChooseDirectory and ChooseFile, but only when response is kIdOk. On
    // any other answer the caller's output string keeps what it held.
    std::string answerText;
    // Returned through Choose by the list, printer and drive choosers, again only on OK.
    int answerIndex = 0;
    DialogDateTime answerMoment;
    // Reported by ProgressCancelled. Nothing else reads it.
    bool cancelled = false;

    // Counts dialogs answered through Answer, plus ShowVariables calls. Progress, download and
    // beep calls are not counted, so a zero proves that no box was shown.
    int calls = 0;
    MessageBoxRequest box;
    std::string prompt, caption, start, mask;
    bool password = false;
    std::vector<std::string> items;
    // Starts at -2 so a test can tell a preselect of -1 passed by ChoosePrinter from the printer
    // chooser never having been called.
    int preselected = -2;
    DateTimeParts parts = DateTimeParts::kDateAndTime;
    std::vector<DriveRow> drives;
    std::vector<VariableRow> variables;
    ProgressStyle style;
    // One string per progress call, in call order, so a test can compare the whole sequence at
    // once.
    std::vector<std::string> progress;  // the progress calls in order

    // The whole request is copied, so tests can check the icon, buttons, timeout, countdown and
    // caption of the latest box.
    int MessageBox(const MessageBoxRequest& request) override {
        box = request;
        return Answer();
    }
    int InputBox(const std::string& p, const std::string& c, bool secret,
                 std::string& answer) override {
        prompt = p;
        caption = c;
        password = secret;
        if (response == kIdOk) answer = answerText;
        return Answer();
    }
    int ChooseFromList(const std::string& p, const std::string& c,
                       const std::vector<std::string>& list, int& chosen) override {
        prompt = p;
        caption = c;
        items = list;
        return Choose(chosen);
    }
    // The caption argument is ignored here. Only the prompt and the enabled parts are recorded.
    int ChooseDateTime(const std::string& p, const std::string&, DateTimeParts which,
                       DialogDateTime& chosen) override {
        prompt = p;
        parts = which;
        if (response == kIdOk) chosen = answerMoment;
        return Answer();
    }
    int ChoosePrinter(const std::string& p, const std::string&,
                      const std::vector<std::string>& printers, int preselect,
                      int& chosen) override {
        prompt = p;
        items = printers;
        preselected = preselect;
        return Choose(chosen);
    }
    int ChooseDrive(const std::string& p, const std::string&, const std::vector<DriveRow>& rows,
                    int& chosen) override {
        prompt = p;
        drives = rows;
        return Choose(chosen);
    }
    int ChooseDirectory(const std::string& from, std::string& chosen) override {
        start = from;
        if (response == kIdOk) chosen = answerText;
        return Answer();
    }
    int ChooseFile(const std::string& directory, const std::string& filter,
                   std::string& chosen) override {
        start = directory;
        mask = filter;
        if (response == kIdOk) chosen = answerText;
        return Answer();
    }
    // The rows are kept so the Dump test can search them for its own and the built-in variables.
    void ShowVariables(const std::vector<VariableRow>& rows) override {
        ++calls;
        variables = rows;
    }
    void ProgressShow(const ProgressStyle& s) override {
        style = s;
        progress.push_back("show");
    }
    void ProgressHide() override { progress.push_back("hide"); }
    void ProgressDescription(const std::string& text, const std::string& title) override {
        progress.push_back("description " + text + " | " + title);
    }
    void ProgressLimits(long low, long high) override {
        progress.push_back("limits " + std::to_string(low) + " " + std::to_string(high));
    }
    void ProgressIndex(long index) override {
        progress.push_back("index " + std::to_string(index));
    }
    bool ProgressCancelled() override { return cancelled; }
    // The download, stop icon, event and beep members do nothing. They exist only to complete the
    // interface for the commands tested here.
    void DownloadShow(const std::string&, const std::string&) override {}
    void DownloadUpdate(std::uint64_t, std::int64_t) override {}
    bool DownloadCancelled() override { return false; }
    void DownloadHide() override {}
    void ShowStopIcon(const std::string&) override {}
    void HideStopIcon() override {}
    void ProcessEvents() override {}
    void Beep(unsigned) override {}

  private:
    // Every answered dialog passes through here, which is what keeps calls and response consistent
    // across all kinds.
    int Answer() {
        ++calls;
        return response;
    }
    int Choose(int& chosen) {
        if (response == kIdOk) chosen = answerIndex;
        return Answer();
    }
};

// COVEngine is reached only through static calls, so variables, the internal list and the last
// input text outlive a single test. SetUp clears them before installing the scripted host.
class DialogCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        COVEngine::SetErrorFile(m_settings.Dir().File("error.log"));
        COVEngine::ClearVariables();
        COVEngine::ClearInternalList();
        // Cleared so the InputBox and password tests see only text their own lines left behind.
        COVEngine::SetLastInputText("");
        SetDialogHost(&m_host);
    }
    void TearDown() override {
        // Uninstalls the host before the fixture, and m_host with it, is destroyed. Otherwise a
        // later command would call through a pointer to a destroyed object.
        SetDialogHost(nullptr);
        COVEngine::ClearVariables();
        COVEngine::ClearInternalList();
    }

    int Run(const std::string& line) { return m_macro.Execute(line); }
    static std::string Var(std::string name) { return COVEngine::GetVariable(name); }
    // Tells a variable that was never stored apart from one that holds an empty value. Several
    // tests depend on that difference.
    static bool Defined(const std::string& upperName) {
        return COVEngine::FindVariable(upperName) != nullptr;
    }

    testsupport::IsolatedSettings m_settings;
    ScriptedDialogHost m_host;
    // Built with no macro lines. Each test feeds it single lines through Execute.
    CMacro m_macro{std::vector<std::string>{}};
};

TEST_F(DialogCommands, MessageBoxesAskForTheirIconButtonsAndTimeOut) {
    struct Case {
        const char* line;
        unsigned icon;
        unsigned buttons;
        bool topmost;
        int timeoutMs;
    };
    // Several rules are shown here. Unknown or missing names fall back to the information icon and
    // a plain OK button. Only MessageBox is topmost. Names match in any case. The timeout is given
    // in seconds: 5 becomes 5000 ms, and 9999999 s (9,999,999,000 ms) is clamped to 2147483647,
    // the largest int.
    const Case cases[] = {
        {"MessageBox(\"Done\")", kMbIconInformation, kMbOk, true, 0},
        {"MessageBox(\"Done\", Bogus)", kMbIconInformation, kMbOk, true, 0},
        {"MessageBox(\"Done\", stop)", kMbIconStop, kMbOk, true, 0},
        {"MessageBox(\"Done\", Exclamation)", kMbIconExclamation, kMbOk, true, 0},
        {"MessageBoxOkCancel(\"Go on?\")", kMbIconQuestion, kMbOkCancel, false, 0},
        {"MessageBoxOkCancel(\"Go on?\", EXCLAMATION)", kMbIconExclamation, kMbOkCancel, false, 0},
        {"MessageBoxOkCancel(\"Go on?\", Whatever)", kMbIconInformation, kMbOkCancel, false, 0},
        {"MessageBoxEx(\"Save?\", Question, YesNoCancel)", kMbIconQuestion, kMbYesNoCancel, false,
         0},
        {"MessageBoxEx(\"Disk\", Stop, abortretryignore)", kMbIconStop, kMbAbortRetryIgnore, false,
         0},
        {"MessageBoxEx(\"Again?\", Information, RetryCancel)", kMbIconInformation, kMbRetryCancel,
         false, 0},
        {"MessageBoxEx(\"Sure?\", Exclamation, yesno)", kMbIconExclamation, kMbYesNo, false, 0},
        {"MessageBoxEx(\"Hm\", , Nonsense)", kMbIconInformation, kMbOk, false, 0},
        {"TimeoutMessageBox(\"Send now?\", 5, Question)", kMbIconQuestion, kMbOkCancel, false,
         5000},
        {"TimeoutMessageBox(\"Send now?\", 9999999, Stop)", kMbIconStop, kMbOkCancel, false,
         2147483647},
    };
    for (const Case& c : cases) {
        // The request is reset so that fields left by the previous case cannot make this case
        // pass.
        m_host.box = {};
        EXPECT_EQ(Run(c.line), 1) << c.line;
        EXPECT_EQ(m_host.box.icon, c.icon) << c.line;
        EXPECT_EQ(m_host.box.buttons, c.buttons) << c.line;
        EXPECT_EQ(m_host.box.topmost, c.topmost) << c.line;
        EXPECT_EQ(m_host.box.timeoutMs, c.timeoutMs) << c.line;
        // A countdown is requested exactly when there is a timeout.
        EXPECT_EQ(m_host.box.showCountdown, c.timeoutMs != 0) << c.line;
        // The caption is the default whenever SetCaption has not set one.
        EXPECT_EQ(m_host.box.caption, "Orvandel") << c.line;
    }
}

TEST_F(DialogCommands, TheButtonPressedIsTheLastResponse) {
    struct Case {
        int answer;
        const char* check;  // a Response line that must be TRUE
    };
    // Each button code becomes the last response. The Response checks match names in any case, as
    // "no" shows.
    const Case cases[] = {{kIdOk, "ResponseOk()"},        {kIdCancel, "ResponseCancel()"},
                          {kIdYes, "Response(Yes)"},      {kIdNo, "Response(no)"},
                          {kIdAbort, "Response(Abort)"},  {kIdRetry, "Response(Retry)"},
                          {kIdIgnore, "Response(Ignore)"}};
    for (const Case& c : cases) {
        m_host.response = c.answer;
        EXPECT_EQ(Run("MessageBoxEx(\"Pick\", Question, YesNoCancel)"), 1);
        EXPECT_EQ(m_macro.GetLastResponse(), c.answer);
        EXPECT_EQ(Run(c.check), 1) << c.check;
    }
}

TEST_F(DialogCommands, ATimedOutBoxIsNeitherOkNorCancel) {
    // A timeout is its own response code, so none of the OK or Cancel checks hold for it.
    m_host.response = kIdTimedOut;
    EXPECT_EQ(Run("TimeoutMessageBox(\"Send now?\", 5, Question)"), 1);
    EXPECT_EQ(Run("ResponseOk()"), 0);
    EXPECT_EQ(Run("ResponseCancel()"), 0);
    EXPECT_EQ(Run("Response(OK)"), 0);
    EXPECT_EQ(Run("Response(Cancel)"), 0);
}

TEST_F(DialogCommands, ANegativeTimeOutIsAnErrorAndShowsNothing) {
    EXPECT_EQ(Run("TimeoutMessageBox(\"Send now?\", -5, Question)"), 0);
    EXPECT_FALSE(m_macro.IsOk());
    EXPECT_EQ(m_macro.GetLastError(), 122u);
    EXPECT_EQ(m_host.calls, 0);
}

TEST_F(DialogCommands, BoxesShowTheCaptionWhateverItsLength) {
    const std::string longCaption(5000, 'c');
    // 5000 characters are passed on unshortened, both to message boxes and to input boxes.
    EXPECT_EQ(Run("SetCaption(\"" + longCaption + "\")"), 1);
    Run("MessageBox(\"Hi\")");
    EXPECT_EQ(m_host.box.caption, longCaption);
    Run("InputBox(\"Name\")");
    EXPECT_EQ(m_host.caption, longCaption);
    // An empty caption brings back the default one.
    EXPECT_EQ(Run("SetCaption(\"\")"), 1);
    Run("MessageBox(\"Hi\")");
    EXPECT_EQ(m_host.box.caption, "Orvandel");
}

TEST_F(DialogCommands, InputBoxKeepsTheTextForSendInputAndTheVariable) {
    m_host.answerText = "Ann Example";
    // InputBox returns the button code itself (kIdOk here) rather than 1. The text goes both into
    // the variable and into the engine's last input text.
    EXPECT_EQ(Run("InputBox(\"Name\", %NAME)"), kIdOk);
    EXPECT_FALSE(m_host.password);
    EXPECT_EQ(m_host.prompt, "Name");
    EXPECT_EQ(Var("%NAME"), "Ann Example");
    EXPECT_EQ(COVEngine::GetLastInputText(), "Ann Example");
    EXPECT_EQ(Run("ResponseOk()"), 1);

    // Cancel still answers TRUE (the button code), stores nothing and leaves
    // nothing for SendInput.
    m_host.response = kIdCancel;
    m_host.answerText = "typed but cancelled";
    EXPECT_EQ(Run("InputBox(\"Name\", %NAME)"), kIdCancel);
    EXPECT_EQ(Var("%NAME"), "Ann Example");
    EXPECT_EQ(COVEngine::GetLastInputText(), "");
    EXPECT_EQ(Run("ResponseCancel()"), 1);
}

TEST_F(DialogCommands, InputPasswordStoresOnlyTheScrambledText) {
    COVEngine::SetLastInputText("earlier input");
    m_host.answerText = "s3cret pass";
    // The typed text is stored only in scrambled form, 66 characters long. It decrypts back to the
    // original, and the last input text keeps its earlier value.
    EXPECT_EQ(Run("InputPassword(\"Password:\")"), kIdOk);
    EXPECT_TRUE(m_host.password);
    const std::string scrambled = Var("%OV_PASSWORD");
    ASSERT_EQ(scrambled.size(), 66u);
    EXPECT_EQ(scrambled.find("s3cret"), std::string::npos);
    std::string clear;
    ASSERT_TRUE(DecryptPassword(scrambled, clear));
    EXPECT_EQ(clear, "s3cret pass");
    // SendInput never types a password.
    EXPECT_EQ(COVEngine::GetLastInputText(), "earlier input");
}

TEST_F(DialogCommands, APasswordThatCannotBeScrambledIsRefusedNotStored) {
    // 33 characters is one over the 32-character limit. The tab cannot be scrambled. Both are
    // refused with error 122, nothing is defined, and the log names the reason but never the
    // password.
    for (const std::string& typed : {std::string(33, 'p'), std::string("tab\there")}) {
        COVEngine::ClearVariables();
        m_host.answerText = typed;
        EXPECT_EQ(Run("InputPassword(\"Password:\")"), 0) << typed;
        EXPECT_EQ(m_macro.GetLastError(), 122u);
        EXPECT_FALSE(Defined("%OV_PASSWORD")) << typed;
    }
    const std::string log = ReadFile(m_settings.Dir().File("error.log"));
    EXPECT_NE(log.find("longer than 32 characters"), std::string::npos) << log;
    EXPECT_NE(log.find("could not be scrambled"), std::string::npos) << log;
    EXPECT_EQ(log.find(std::string(33, 'p')), std::string::npos) << "the password reached the log";
}

TEST_F(DialogCommands, ChooseFromListOffersTheInternalListAndStoresTextOrIndex) {
    // The internal list is offered in insertion order. Without a mode the chosen text is stored.
    // With index the zero-based position is stored as a decimal string: 1 gives "1".
    for (const char* entry : {"apple", "pear", "plum"}) COVEngine::AddList(entry, 0);
    m_host.answerIndex = 1;
    EXPECT_EQ(Run("ChooseFromList(\"Pick\",%C)"), 1);
    EXPECT_EQ(m_host.items, (std::vector<std::string>{"apple", "pear", "plum"}));
    EXPECT_EQ(Var("%C"), "pear");
    EXPECT_EQ(Run("ChooseFromList(\"Pick\",%I, index)"), 1);
    EXPECT_EQ(Var("%I"), "1");

    m_host.response = kIdCancel;
    // Cancel returns 0 without an error and leaves the variable as it was.
    EXPECT_EQ(Run("ChooseFromList(\"Pick\",%C,Value)"), 0);
    EXPECT_TRUE(m_macro.IsOk());
    EXPECT_EQ(Var("%C"), "pear");
    EXPECT_EQ(Run("ResponseCancel()"), 1);

    // An empty list is offered as it is; the dialog keeps OK from taking
    // nothing, so Cancel is the way out.
    COVEngine::ClearInternalList();
    EXPECT_EQ(Run("ChooseFromList(\"Pick\",%C,Index)"), 0);
    EXPECT_TRUE(m_host.items.empty());
}

TEST_F(DialogCommands, ChooseDateTimeFillsTheEnabledParts) {
    struct Case {
        const char* line;
        DateTimeParts parts;
        const char* date;  // nullptr: not stored
        const char* time;
    };
    const Case cases[] = {
        {"ChooseDateTime(\"When?\")", DateTimeParts::kDateAndTime, "03/04/07", "05:06:09"},
        {"ChooseDateTime(\"When?\", DateOnly)", DateTimeParts::kDateOnly, "03/04/07", nullptr},
        {"ChooseDateTime(\"When?\", timeonly)", DateTimeParts::kTimeOnly, nullptr, "05:06:09"},
    };
    // Each part is written zero-padded to two digits, and the year 2007 becomes 07. So the answer
    // yields the date "03/04/07" and the time "05:06:09".
    m_host.answerMoment = {2007, 3, 4, 5, 6, 9};
    for (const Case& c : cases) {
        // Cleared for each case so Defined reflects only the variables this line created.
        COVEngine::ClearVariables();
        EXPECT_EQ(Run(c.line), 1) << c.line;
        EXPECT_EQ(m_host.parts, c.parts) << c.line;
        EXPECT_EQ(Defined("%OV_INPUTDATE"), c.date != nullptr) << c.line;
        EXPECT_EQ(Defined("%OV_INPUTTIME"), c.time != nullptr) << c.line;
        if (c.date) {
            EXPECT_EQ(Var("%OV_INPUTDATE"), c.date) << c.line;
        }
        if (c.time) {
            EXPECT_EQ(Var("%OV_INPUTTIME"), c.time) << c.line;
        }
    }
    m_host.response = kIdCancel;
    COVEngine::ClearVariables();
    // A cancelled chooser returns 0 and defines neither variable.
    EXPECT_EQ(Run("ChooseDateTime(\"When?\")"), 0);
    EXPECT_FALSE(Defined("%OV_INPUTDATE"));
}

TEST_F(DialogCommands, ChooseDriveLetterListsEveryLetterWithItsStatus) {
    ASSERT_TRUE(MapDriveLetter('Q', m_settings.Dir().Path()));
    // 'Q' - 'A' is 16, the row of Q among the 26 rows A: to Z:, so the stored choice is "Q:".
    m_host.answerIndex = 'Q' - 'A';
    EXPECT_EQ(Run("ChooseDriveLetter(\"Drive?\", %D)"), 1);
    ASSERT_EQ(m_host.drives.size(), 26u);
    EXPECT_EQ(m_host.drives.front().drive, "A:");
    EXPECT_EQ(m_host.drives.back().drive, "Z:");
    const DriveRow& q = m_host.drives['Q' - 'A'];
    EXPECT_NE(q.status, "(no connection)");
    EXPECT_FALSE(q.status.empty());
    EXPECT_EQ(m_host.drives['R' - 'A'].status, "(no connection)");
    EXPECT_EQ(Var("%D"), "Q:");
    UnmapDriveLetter('Q');
}

TEST_F(DialogCommands, DirectoryAndFileChoosersStoreThePathChosen) {
    // With no starting directory given, the chooser still receives a non-empty start.
    m_host.answerText = "/srv/reports";
    EXPECT_EQ(Run("ChooseDirectory(%DIR)"), 1);
    EXPECT_FALSE(m_host.start.empty());
    EXPECT_EQ(Var("%DIR"), "/srv/reports");

    m_host.answerText = "/srv/reports/june.txt";
    EXPECT_EQ(Run("ChooseFile(\"/srv/reports\",\"*.txt\",%FILE)"), 1);
    EXPECT_EQ(m_host.start, "/srv/reports");
    EXPECT_EQ(m_host.mask, "*.txt");
    EXPECT_EQ(Var("%FILE"), "/srv/reports/june.txt");

    m_host.response = kIdCancel;
    // A cancelled file or directory chooser returns 0 and keeps the variable's previous path.
    EXPECT_EQ(Run("ChooseFile(\"/srv\",\"*.csv\",%FILE)"), 0);
    EXPECT_EQ(Var("%FILE"), "/srv/reports/june.txt");
    EXPECT_EQ(Run("ChooseDirectory(%DIR)"), 0);
    EXPECT_EQ(Var("%DIR"), "/srv/reports");
}

TEST_F(DialogCommands, ChoosePrinterWithoutAPrintServerOffersAnEmptyList) {
    // Port 1 on the loopback address is used for the print server, so no printers are found. The
    // chooser then receives an empty list and a preselect of -1.
    testsupport::ScopedEnv closedServer("CUPS_SERVER", "127.0.0.1:1");
    m_host.response = kIdCancel;
    EXPECT_EQ(Run("ChoosePrinter(\"Printer?\", %P)"), 0);
    EXPECT_TRUE(m_host.items.empty());
    EXPECT_EQ(m_host.preselected, -1);
    EXPECT_FALSE(Defined("%P"));
}

TEST_F(DialogCommands, DumpShowsTheMacrosVariablesAndTheBuiltInOnes) {
    // Creates the built-in variables, so Dump has %OV_ names to list. rfind with position 0 is a
    // prefix test.
    COVEngine::DefineGlobalVariables();
    Run("PutVar(%COLOUR,teal)");
    EXPECT_EQ(Run("Dump()"), 1);
    bool sawOwn = false;
    bool sawBuiltIn = false;
    for (const VariableRow& row : m_host.variables) {
        sawOwn = sawOwn || (row.name == "%COLOUR" && row.value == "teal");
        sawBuiltIn = sawBuiltIn || row.name.rfind("%OV_", 0) == 0;
    }
    EXPECT_TRUE(sawOwn);
    EXPECT_TRUE(sawBuiltIn);
}

TEST_F(DialogCommands, ProgressCommandsDriveTheOneWindow) {
    EXPECT_EQ(Run("SetCaption(\"Backup\")"), 1);
    EXPECT_EQ(Run("ProgressShow(TextOnly, TopmostPosition, ShowCancel)"), 1);
    EXPECT_FALSE(m_host.style.showBar);
    EXPECT_TRUE(m_host.style.topmost);
    EXPECT_TRUE(m_host.style.showCancel);
    // Each ProgressShow takes its whole style from its own arguments. Omitted options turn topmost
    // and cancel back off rather than keeping the earlier values.
    EXPECT_EQ(Run("ProgressShow(TextAndBar)"), 1);
    EXPECT_TRUE(m_host.style.showBar);
    EXPECT_FALSE(m_host.style.topmost);
    EXPECT_FALSE(m_host.style.showCancel);
    Run("ProgressDescription(\"Copying files\")");
    Run("ProgressLimits(0, 250)");
    // Only the leading digits count, so "12abc" sets the index to 12.
    Run("ProgressIndex(12abc)");
    Run("ProgressHide()");
    // The description carries the caption set earlier as its title, so "Backup" appears after the
    // bar.
    EXPECT_EQ(m_host.progress,
              (std::vector<std::string>{"show", "show", "description Copying files | Backup",
                                        "limits 0 250", "index 12", "hide"}));
    EXPECT_EQ(Run("ProgressCancelled()"), 0);
    m_host.cancelled = true;
    // ProgressCancelled simply reports the host's flag as TRUE or FALSE.
    EXPECT_EQ(Run("ProgressCancelled()"), 1);
}

}  // namespace
