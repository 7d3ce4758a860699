#pragma once
// A message box with an optional time-out: it closes itself when time runs
// out (answering kIdTimedOut) and may count the seconds down in its title.
// It never sends keys anywhere to close.
#include <string>

#include "platform/window_handle.h"

// Style bit beside the icon and button set: keep the box above all windows.
inline constexpr unsigned kMbTopmostStyle = 0x00040000;
inline constexpr unsigned kMbButtonsMask = 0x0000000F;
inline constexpr unsigned kMbIconMask = 0x000000F0;

class CMessageBoxEx {
  public:
    // Stores the fields and shows the box. `style`: icon bits | button set
    // (| kMbTopmostStyle); `timeoutMs` 0: no time-out.
    int DoMessageBox(HWND owner, const char* text, const char* caption, unsigned style,
                     int timeoutMs, int showCountdown);
    // Shows the box with the stored fields; answers the button code.
    int DoMessageBox();

  private:
    HWND m_owner = kNoWindow;
    std::string m_text;
    std::string m_caption;
    unsigned m_style = 0;
    int m_timeoutMs = 0;
    int m_showCountdown = 0;
};
