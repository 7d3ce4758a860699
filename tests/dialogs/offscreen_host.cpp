#include "offscreen_host.h"

#include <cstdlib>

#include "qtdialogs/qt_dialog_host.h"

namespace dialogtest {

IDialogHost& OffscreenHost() {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    IDialogHost* host = CreateQtDialogHost();
    if (!host) std::abort();  // the offscreen platform always starts
    return *host;
}

}  // namespace dialogtest
