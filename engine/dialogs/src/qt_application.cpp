#include "qtdialogs/qt_application.h"

#include <xcb/xcb.h>

#include <QApplication>
#include <cstdlib>
#include <mutex>

namespace qtdialogs {

namespace {

bool PlatformChosenByEnvironment() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    return platform && *platform;
}

bool XDisplayOpens() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool opens = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return opens;
}

}  // namespace

bool DisplayCanBeOpened() {
    return PlatformChosenByEnvironment() || XDisplayOpens();
}

bool EnsureQtApplication() {
    static std::mutex mutex;
    const std::lock_guard<std::mutex> lock(mutex);
    if (QCoreApplication::instance())
        return qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!DisplayCanBeOpened()) return false;
    // QApplication keeps argc and argv for its whole life.
    static int argc = 1;
    static char name[] = "vesk";
    static char* argv[] = {name, nullptr};
    static QApplication* const application = new QApplication(argc, argv);
    // Only macros end the process; closing the last dialog does not.
    application->setQuitOnLastWindowClosed(false);
    return true;
}

}  // namespace qtdialogs
