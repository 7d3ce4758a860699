// The Command Wizard's responsiveness: how long it takes to open on the
// command with the largest record (most parameters, longest pick lists), and
// how long the command list takes to follow each key typed into it. Runs on
// Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise; prints ms.
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/catalogue.h"
#include "engine/input_aids.h"
#include "wizard/edit_dlg.h"

namespace {

constexpr int kOpenRounds = 50;
constexpr const char* kTypedNames[] = {"MessageBoxEx", "SendKeysToWindow", "GetFileDateTime",
                                       "WaitForWindowToClose", "If"};

// Parameters count one each, pick lists one per word.
size_t RecordSize(const OV_COMMAND& command) {
    size_t size = 0;
    for (int n = 1; n <= 4; ++n) {
        if (ParamKind(command.Param(n)) == 0) continue;
        size += 1 + OptionWordsFor(ParamInputAid(command.Param(n))).size();
    }
    return size;
}

const OV_COMMAND& LargestRecord() {
    const OV_COMMAND* largest = GetCommandByIndex(0);
    for (unsigned i = 1; i < GetCommandCount(); ++i)
        if (RecordSize(*GetCommandByIndex(i)) > RecordSize(*largest))
            largest = GetCommandByIndex(i);
    return *largest;
}

double Milliseconds(const QElapsedTimer& timer) {
    constexpr double kNanosecondsPerMs = 1e6;
    return static_cast<double>(timer.nsecsElapsed()) / kNanosecondsPerMs;
}

void TimeOpening(const OV_COMMAND& command) {
    const std::string line = std::string(command.name) + "()";
    QElapsedTimer timer;
    timer.start();
    for (int round = 0; round < kOpenRounds; ++round) {
        CEditDlg wizard(nullptr);
        wizard.SetLine(line);
        wizard.show();
        QApplication::processEvents();
    }
    std::printf("open %s (record size %zu): %.2f ms per opening\n", command.name,
                RecordSize(command), Milliseconds(timer) / kOpenRounds);
}

void TimeTyping() {
    CEditDlg wizard(nullptr);
    wizard.show();
    QComboBox* box = wizard.CommandBox();
    for (const char* name : kTypedNames) {
        const QString full(name);
        QElapsedTimer timer;
        timer.start();
        for (int typed = 1; typed <= full.size(); ++typed) {
            box->setEditText(full.left(typed));
            box->completer()->setCompletionPrefix(full.left(typed));
            (void)box->completer()->completionCount();
            QApplication::processEvents();
        }
        std::printf("type %-22s %.3f ms per key\n", name,
                    Milliseconds(timer) / static_cast<double>(full.size()));
    }
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    TimeOpening(LargestRecord());
    TimeOpening(*GetCommandByName("Beep"));
    TimeTyping();
    return 0;
}
