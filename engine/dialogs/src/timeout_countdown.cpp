/*
 * Closes a window after a time-out and can count down in its title. Start arms a single-shot
 * expiry timer and a deadline. With the countdown on, it appends " : <seconds>" to the title, and
 * a one-second tick rewrites that number from the deadline. On expiry the tick stops and the
 * callback runs.
 */
#include "qtdialogs/timeout_countdown.h"

#include <QWidget>
#include <utility>

namespace {

constexpr int kTickMs = 1000;

}  // namespace

CTimeoutCountdown::CTimeoutCountdown(QWidget& window, int timeoutMs, bool showCountdown,
                                     std::function<void()> onExpired)
    : m_window(window),
      m_timeoutMs(timeoutMs),
      m_showCountdown(showCountdown),
      m_onExpired(std::move(onExpired)),
      m_deadline(QDeadlineTimer::Forever, Qt::PreciseTimer) {
    m_expiry.setSingleShot(true);
    m_expiry.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_expiry, &QTimer::timeout, [this] {
        m_tick.stop();
        m_onExpired();
    });
    m_tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_tick, &QTimer::timeout, [this] { ShowSecondsLeft(); });
}

void CTimeoutCountdown::Start() {
    m_deadline.setRemainingTime(m_timeoutMs, Qt::PreciseTimer);
    m_expiry.start(m_timeoutMs);
    if (!m_showCountdown) return;
    m_window.setWindowTitle(m_window.windowTitle() + QStringLiteral(" : ") +
                            QString::number(m_timeoutMs / 1000));
    m_tick.start(kTickMs);
}

QString CTimeoutCountdown::WithSecondsLeft(const QString& title, qint64 seconds) {
    // Keeps the title up to its last space and replaces the rest, so "Save : 5" with 4 becomes
    // "Save : 4".
    return title.left(title.lastIndexOf(QLatin1Char(' ')) + 1) + QString::number(seconds);
}

void CTimeoutCountdown::ShowSecondsLeft() {
    const qint64 leftMs = m_deadline.remainingTime();
    if (leftMs <= 0) return;  // the expiry closes the box
    // Rounds up, so 4200 ms left shows 5 and the title never reads 0 while the box is open.
    const qint64 seconds = (leftMs + 999) / 1000;
    m_window.setWindowTitle(WithSecondsLeft(m_window.windowTitle(), seconds));
}
