// The one symbol the engine looks up after loading this module.
#include "engine/dialog_host.h"
#include "qtdialogs/qt_dialog_host.h"

extern "C" __attribute__((visibility("default"))) IDialogHost* VeskCreateDialogHost() {
    return CreateQtDialogHost();
}
