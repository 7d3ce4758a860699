/*
 * Shows a message box for the engine. The first DoMessageBox stores its arguments in members. The
 * second builds the dialog from them, applies topmost and the owner, and starts an optional
 * countdown that closes the box with kIdTimedOut. It then runs the box modally.
 */
#include "qtdialogs/message_box_ex.h"

#include <QWindow>
#include <optional>

#include "engine/dialog_host.h"
#include "qtdialogs/message_box_dialog.h"
#include "qtdialogs/modal_run.h"
#include "qtdialogs/qt_text.h"
#include "qtdialogs/timeout_countdown.h"

int CMessageBoxEx::DoMessageBox(HWND owner, const char* text, const char* caption, unsigned style,
                                int timeoutMs, int showCountdown) {
    m_owner = owner;
    // A null text or caption becomes an empty string.
    m_text = text ? text : "";
    m_caption = caption ? caption : "";
    m_style = style;
    m_timeoutMs = timeoutMs;
    m_showCountdown = showCountdown;
    return DoMessageBox();
}

int CMessageBoxEx::DoMessageBox() {
    using qtdialogs::ToQString;
    std::unique_ptr<QWindow> owner;  // outlives the dialog that it owns
    CMessageBoxDialog dialog(ToQString(m_text), ToQString(m_caption), m_style & kMbButtonsMask,
                             m_style & kMbIconMask);
    if (m_style & kMbTopmostStyle) dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
    owner = qtdialogs::AttachToOwner(dialog, m_owner);
    std::optional<CTimeoutCountdown> countdown;
    if (m_timeoutMs > 0) {
        // The countdown is declared after the dialog, so it is destroyed first and its timers
        // cannot fire on a destroyed dialog.
        countdown.emplace(dialog, m_timeoutMs, m_showCountdown != 0,
                          [&dialog] { dialog.done(kIdTimedOut); });
        countdown->Start();
    }
    // A stop request answers kIdCancel.
    return qtdialogs::RunModal(dialog, kIdCancel);
}
