#pragma once
// The time-out of a message box: closes it when time runs out and, when
// asked, counts the whole seconds left down in its title.
#include <QDeadlineTimer>
#include <QString>
#include <QTimer>
#include <functional>

class QWidget;

class CTimeoutCountdown {
  public:
    // `onExpired` runs once when `timeoutMs` have passed after Start().
    CTimeoutCountdown(QWidget& window, int timeoutMs, bool showCountdown,
                      std::function<void()> onExpired);
    CTimeoutCountdown(const CTimeoutCountdown&) = delete;
    CTimeoutCountdown& operator=(const CTimeoutCountdown&) = delete;

    // With the countdown on, the title becomes "<title> : <seconds>".
    void Start();

    // The title with the text after its last blank replaced by `seconds`.
    static QString WithSecondsLeft(const QString& title, qint64 seconds);

  private:
    void ShowSecondsLeft();

    QWidget& m_window;
    int m_timeoutMs;
    bool m_showCountdown;
    std::function<void()> m_onExpired;
    QDeadlineTimer m_deadline;
    QTimer m_expiry;
    QTimer m_tick;
};
