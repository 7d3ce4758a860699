#pragma once
// CSplashWnd: the start-up picture, centred and on top, gone after 3 s.
class QWidget;

class CSplashWnd {
  public:
    static constexpr int kShowMilliseconds = 3000;
    // Shows the splash; it deletes itself when its time is up.
    static QWidget* ShowSplashScreen();
};
