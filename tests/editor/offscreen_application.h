#pragma once
// The one QApplication of a test that needs widgets but no window system.
#include <stdlib.h>

#include <QApplication>

namespace guitest {

inline QApplication& OffscreenApplication() {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "editor_offscreen_test";
    static char* argv[] = {name, nullptr};
    static QApplication* const application = new QApplication(argc, argv);
    return *application;
}

}  // namespace guitest
