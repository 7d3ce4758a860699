#pragma once
// The process's QApplication: an editor may already have one; otherwise the
// dialogs make it on first use, once the display is known to open.

namespace qtdialogs {

// True when the window system can be reached. With QT_QPA_PLATFORM set
// that platform is trusted; otherwise the X display must open, since
// QGuiApplication would end the process when it cannot.
bool DisplayCanBeOpened();

// True once a QApplication exists (made here when none did and the display
// opens). It lives until the process ends.
bool EnsureQtApplication();

}  // namespace qtdialogs
