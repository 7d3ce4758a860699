/*
 * Hosts the macro view in a shown test window and gives tests small steps that act as a person
 * would: load lines, click a row, press a key, then wait until a dialog answered by a driver is
 * gone. The fixture calls StartDisplay before it builds a ViewWindow.
 */
#include "view_test_window.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QVBoxLayout>
#include <string>

#include "engine/dialog_host.h"
#include "harness/x11_test_display.h"
#include "qtdialogs/qt_dialog_host.h"

namespace viewtest {

constexpr int kWindowWidth = 640;
constexpr int kWindowHeight = 480;

bool StartDisplay() {
    // Kept across calls, so the host is created and installed once per process and later calls
    // only report success.
    static IDialogHost* host = nullptr;
    if (host) return true;
    if (!testsupport::UseTestDisplay()) return false;
    ::unsetenv("QT_QPA_PLATFORM");
    host = CreateQtDialogHost();
    if (host) SetDialogHost(host);
    return host != nullptr;
}

void PressInDialog(QWidget& dialog, Qt::Key key) {
    QWidget* focus = dialog.focusWidget();
    QTest::keyClick(focus ? focus : &dialog, key);
}

bool ViewWindow::Answered(const dialogtest::CModalDriver& driver) {
    return QTest::qWaitFor(
        [&] {
            return driver.Acted() && !QApplication::activeModalWidget() &&
                   QApplication::activeWindow() == &m_window;
        },
        kWaitMs);
}

ViewWindow::ViewWindow() {
    auto* layout = new QVBoxLayout(&m_window);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new COrvdlView(m_document, &m_window);
    layout->addWidget(m_view);
    m_window.setWindowTitle(QStringLiteral("Macro view test"));
    m_window.resize(kWindowWidth, kWindowHeight);
    m_window.show();
    m_window.activateWindow();
    if (!dialogtest::WaitForKeyboardFocus(m_window, kWaitMs)) ADD_FAILURE() << "never active";
    List().setFocus();
}

ViewWindow::~ViewWindow() = default;

void ViewWindow::Load(const std::vector<std::string>& lines) {
    m_document.m_lines = lines;
    m_document.SetModifiedFlag(false);
    emit m_document.linesReplaced();
}

void ViewWindow::Select(int row) {
    auto& list = static_cast<QAbstractItemView&>(List());
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, RowCentre(row));
}

void ViewWindow::Press(QKeySequence key) {
    const QKeyCombination combination = key[0];
    List().setFocus();
    QTest::keyClick(&List(), combination.key(), combination.keyboardModifiers());
}

QPoint ViewWindow::RowCentre(int row) {
    auto& list = static_cast<QAbstractItemView&>(List());
    const QModelIndex index = list.model()->index(row, 0);
    // Scrolled into view first, because a row outside the viewport would give a point that the
    // click never reaches.
    list.scrollTo(index);
    return list.visualRect(index).center();
}

}  // namespace viewtest
