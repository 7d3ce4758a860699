#pragma once
// The dialog host on Qt's offscreen platform: every dialog works and can be
// driven, nothing needs a screen.
#include "engine/dialog_host.h"

namespace dialogtest {

// Made on first use, with QT_QPA_PLATFORM=offscreen set before the
// QApplication is.
IDialogHost& OffscreenHost();

}  // namespace dialogtest
