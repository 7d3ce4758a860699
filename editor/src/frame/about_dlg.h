#pragma once
// The About box: the version and build, the machine's memory and the free
// space where the editor runs.
#include <QString>
#include <cstdint>

class QWidget;

// "%d.%d%d%d" of the four version numbers, cut to four characters when the
// fifth is "0" (3.3.2.0 shows as 3.32).
QString FormatFileVersion(int major, int minor, int build, int revision);

void ShowAboutBox(QWidget* parent);
