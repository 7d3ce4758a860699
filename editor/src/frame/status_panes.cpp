/*
 * Adds the permanent panes to a status bar, which owns them, and polls the lock keys on a timer
 * parented to this object, itself parented to the bar.
 */
#include "frame/status_panes.h"

#include <QLabel>
#include <QStatusBar>
#include <QTimer>

#include "platform/keyboard.h"

namespace {

constexpr int kStretchPaneMinWidth = 64;
constexpr int kLinePaneWidth = 40;
constexpr int kPollMilliseconds = 250;

QLabel* AddPane(QStatusBar& bar, int minWidth, int stretch) {
    auto* pane = new QLabel(&bar);
    pane->setMinimumWidth(minWidth);
    pane->setFrameShape(QFrame::StyledPanel);
    pane->setFrameShadow(QFrame::Sunken);
    bar.addPermanentWidget(pane, stretch);
    return pane;
}

// Indicator panes are as wide as their text, and empty when the key is off.
QLabel* AddIndicator(QStatusBar& bar, const char* text) {
    QLabel* pane = AddPane(bar, 0, 0);
    // Width is the text's width plus a quarter of kLinePaneWidth (10 px), so the pane keeps its
    // size when its text is emptied.
    pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(text) + kLinePaneWidth / 4);
    return pane;
}

void ShowIndicator(QLabel& pane, const char* text, bool on) {
    pane.setText(on ? text : "");
}

}  // namespace

CStatusPanes::CStatusPanes(QStatusBar& bar)
    : QObject(&bar),
      m_linePane(nullptr),
      m_capsPane(nullptr),
      m_numPane(nullptr),
      m_scrollPane(nullptr),
      m_poll(new QTimer(this)) {
    // This first pane is not kept; only the line and lock panes are updated later.
    AddPane(bar, kStretchPaneMinWidth, 0);
    m_linePane = AddPane(bar, kLinePaneWidth, 0);
    m_capsPane = AddIndicator(bar, "CAP");
    m_numPane = AddIndicator(bar, "NUM");
    m_scrollPane = AddIndicator(bar, "SCRL");
    connect(m_poll, &QTimer::timeout, this, &CStatusPanes::PollLockKeys);
    m_poll->start(kPollMilliseconds);
}

void CStatusPanes::ShowLine(int index) {
    // Index 11 shows "Ln 12"; any negative index empties the pane.
    m_linePane->setText(index < 0 ? QString() : QString("Ln %1").arg(index + 1));
}

QString CStatusPanes::LineText() const {
    return m_linePane->text();
}

void CStatusPanes::PollLockKeys() {
    // The text is reset on every tick, so a key toggled outside the editor shows within 250 ms.
    platform::Keyboard& keyboard = platform::SystemKeyboard();
    ShowIndicator(*m_capsPane, "CAP", keyboard.IsLockOn(platform::kVkCapital));
    ShowIndicator(*m_numPane, "NUM", keyboard.IsLockOn(platform::kVkNumLock));
    ShowIndicator(*m_scrollPane, "SCRL", keyboard.IsLockOn(platform::kVkScroll));
}
