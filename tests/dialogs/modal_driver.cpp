/*
 * CModalDriver starts a 10 ms poll timer and a 60 s single-shot guard when it is built. Both fire
 * only while an event loop runs, and the loop that runs them is the modal dialog's own, so a
 * driver must be built before the call that opens the dialog. Poll acts on the first visible modal
 * QDialog once and then stops. GiveUp closes whatever modal dialogs are still open, answering
 * kGaveUp and recording a test failure for each. The free functions press buttons, type text and
 * click list rows directly on the widgets.
 */
#include "modal_driver.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QWindow>

namespace dialogtest {

namespace {

constexpr int kPollMs = 10;
// Only a dialog that never closes meets this: the test then fails instead of hanging.
constexpr int kGuardMs = 60000;

}  // namespace

// Both timers are members, so destroying the driver at the end of a test's scope stops them before
// the next driver is made.
CModalDriver::CModalDriver(Action action) : m_action(std::move(action)) {
    QObject::connect(&m_poll, &QTimer::timeout, [this] { Poll(); });
    m_poll.start(kPollMs);
    m_guard.setSingleShot(true);
    QObject::connect(&m_guard, &QTimer::timeout, [this] { GiveUp(); });
    m_guard.start(kGuardMs);
}

void CModalDriver::Poll() {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    // The active modal widget may be absent, not a QDialog, or not yet shown; polling goes on
    // until a shown one appears.
    if (!dialog || !dialog->isVisible()) return;
    // Stopping first means a tick during the action, for example while a key click processes
    // events, cannot run the action a second time.
    m_poll.stop();
    m_acted = true;
    m_action(*dialog);
}

void CModalDriver::GiveUp() {
    m_poll.stop();
    // Each pass closes the top modal dialog and the next pass looks for one beneath it; the cap of
    // ten ends the loop even if dialogs keep appearing.
    for (int nested = 0; nested < 10; ++nested) {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        const auto* box = qobject_cast<QMessageBox*>(dialog);
        ADD_FAILURE() << "dialog still open: " << dialog->windowTitle().toStdString()
                      << (box ? " saying: " + box->text().toStdString() : std::string());
        dialog->done(kGaveUp);
    }
}

QAbstractButton* FindButton(QDialog& dialog, QDialogButtonBox::StandardButton which) {
    for (QDialogButtonBox* box : dialog.findChildren<QDialogButtonBox*>())
        if (QPushButton* button = box->button(which)) return button;
    return nullptr;
}

QDialogButtonBox::StandardButtons OfferedButtons(QDialog& dialog) {
    QDialogButtonBox::StandardButtons offered;
    for (QDialogButtonBox* box : dialog.findChildren<QDialogButtonBox*>())
        offered |= box->standardButtons();
    return offered;
}

void Click(QAbstractButton* button) {
    if (!button) {
        ADD_FAILURE() << "no such button";
        return;
    }
    if (!button->isVisible()) {
        ADD_FAILURE() << "button not shown: " << button->text().toStdString();
        return;
    }
    // A disabled button is ignored without a failure, so a test can press it and then check that
    // nothing answered.
    if (!button->isEnabled()) return;
    // Focus moves only to buttons a real mouse click would focus, keeping focus-dependent
    // behaviour as it is for a person.
    if (button->focusPolicy() & Qt::ClickFocus) button->setFocus(Qt::MouseFocusReason);
    button->click();
}

void Type(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        // ASCII characters map to key codes through keyClick; any other character, such as ü, is
        // sent as Key_unknown carrying the character as the event text, which a line edit still
        // inserts.
        if (c.unicode() < 0x80)
            QTest::keyClick(widget, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

namespace {

QPoint RowCentre(QAbstractItemView& view, int row) {
    return view.visualRect(view.model()->index(row, 0)).center();
}

}  // namespace

// Compares the native window of the widget's top-level window with the application's focus window,
// polling until they match or limitMs passes.
bool WaitForKeyboardFocus(QWidget& window, int limitMs) {
    return QTest::qWaitFor(
        [&] {
            const QWindow* handle = window.window()->windowHandle();
            return handle && QGuiApplication::focusWindow() == handle;
        },
        limitMs);
}

void ClickRow(QAbstractItemView& view, int row) {
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, RowCentre(view, row));
}

void DoubleClickRow(QAbstractItemView& view, int row) {
    // As the window system delivers it: a click, then the second press as a double-click.
    const QPoint at = RowCentre(view, row);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, at);
    // The release ends the second press, which mouseDClick leaves pressed.
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, at);
}

}  // namespace dialogtest
