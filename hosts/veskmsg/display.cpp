/*
 * Shows a message file. DisplayMessageFile reads it within a size limit and deletes it if asked,
 * and writes it to stderr when there is no display. Otherwise ShowWindow runs a Qt message box
 * until the box is closed, a one-shot timer accepts it, or a polling timer sees a stop request and
 * rejects it.
 */
#include "display.h"

#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <string>

#include "platform/atomic_file.h"
#include "platform/display.h"
#include "platform/stop_request.h"

namespace {

constexpr int kExitUnreadable = 1;
// A message is a few lines; a larger file is a mistake.
constexpr std::size_t kMaxMessageBytes = 1024 * 1024;
// How often the window looks at the stop flag.
constexpr int kStopCheckMs = 100;
constexpr int kMsPerSecond = 1000;
constexpr const char* kWindowTitle = "Message";

int ShowWindow(const std::string& text, int timeoutSeconds) {
    int argc = 1;
    // QApplication keeps references to argc and argv, so both are locals that outlive it, with a
    // writable program name.
    char name[] = "veskmsg";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    QMessageBox box(QMessageBox::Information, kWindowTitle, QString::fromUtf8(text),
                    QMessageBox::Ok);
    // Parented to the box; a stop request closes the window within one kStopCheckMs period, about
    // 100 ms.
    QTimer stopCheck(&box);
    QObject::connect(&stopCheck, &QTimer::timeout, &box, [&box] {
        if (platform::StopRequested()) box.reject();
    });
    stopCheck.start(kStopCheckMs);
    QTimer timeout(&box);
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &box, &QMessageBox::accept);
    // Zero starts no timer, so the box waits for the user; 30 becomes a 30000 ms single shot. A
    // parsed value is at most a day, 86,400,000 ms, which fits in an int.
    if (timeoutSeconds > 0) timeout.start(timeoutSeconds * kMsPerSecond);
    box.exec();
    return 0;
}

}  // namespace

int DisplayMessageFile(const DisplayOptions& options) {
    std::string text;
    const int error = platform::ReadWholeFile(options.file, text, kMaxMessageBytes);
    // The writer handed the file over: it goes whether or not it could be read.
    if (options.deleteFile) ::unlink(options.file.c_str());
    if (error != 0) {
        std::fprintf(stderr, "veskmsg: cannot read the message file %s: %s\n", options.file.c_str(),
                     platform::DescribeFileError(error).c_str());
        return kExitUnreadable;
    }
    if (!platform::DisplayAvailable()) {
        std::fprintf(stderr, "veskmsg: no display to show the message on; the message:\n%s\n",
                     text.c_str());
        return kExitNoDisplay;
    }
    return ShowWindow(text, options.timeoutSeconds);
}
