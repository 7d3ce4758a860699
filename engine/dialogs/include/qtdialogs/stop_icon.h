#pragma once
// The notification-area icon that stops every running macro when clicked.
#include <QSystemTrayIcon>
#include <string>

class CStopIcon {
  public:
    CStopIcon();
    // Shown only when the desktop has a notification area.
    void Show(const std::string& tooltip);
    void Hide();
    QSystemTrayIcon& TrayIcon() { return m_tray; }

  private:
    static QIcon DrawStopIcon();

    QSystemTrayIcon m_tray;
};
