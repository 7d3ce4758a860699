/*
 * Builds the About box text from the program version, a build number, the machine's total memory
 * and the free space in the current directory, and formats four-part version numbers for display.
 * Both sizes are in kilobytes, from sysinfo and statvfs, and either one reads 0 when its system
 * call fails.
 */
#include "frame/about_dlg.h"

#include <sys/statvfs.h>
#include <sys/sysinfo.h>

#include <QDir>
#include <QMessageBox>
#include <QVersionNumber>

#include "common/version.h"

namespace {

constexpr const char* kBuild = "177";
constexpr int kShortVersionLength = 4;
constexpr unsigned long long kKilobyte = 1024;

unsigned long long TotalMemoryKilobytes() {
    struct sysinfo info {};
    if (::sysinfo(&info) != 0) return 0;
    // totalram counts units of mem_unit bytes, so the product is in bytes before the division by
    // 1024; the cast to unsigned long long is done before multiplying.
    return static_cast<unsigned long long>(info.totalram) * info.mem_unit / kKilobyte;
}

unsigned long long FreeKilobytes(const QString& directory) {
    struct statvfs info {};
    if (::statvfs(QFile::encodeName(directory).constData(), &info) != 0) return 0;
    // f_bavail counts the blocks free to unprivileged users, each of f_frsize bytes.
    return static_cast<unsigned long long>(info.f_bavail) * info.f_frsize / kKilobyte;
}

QString ProgramVersion() {
    const QVersionNumber version = QVersionNumber::fromString(ORVANDEL_VERSION);
    // segmentAt answers 0 for a segment the version string does not have, so a three-part version
    // formats with revision 0.
    return FormatFileVersion(version.majorVersion(), version.minorVersion(), version.microVersion(),
                             version.segmentAt(3));
}

}  // namespace

QString FormatFileVersion(int major, int minor, int build, int revision) {
    QString text = QString("%1.%2%3%4").arg(major).arg(minor).arg(build).arg(revision);
    // Only the character at index 4 is checked: 3, 3, 2, 5 gives "3.325", which is kept whole.
    if (text.size() > kShortVersionLength && text[kShortVersionLength] == '0')
        text.truncate(kShortVersionLength);
    return text;
}

void ShowAboutBox(QWidget* parent) {
    const QString directory = QDir::currentPath();
    const QString text =
        QString("Quorvane Orvandel\nVersion %1 (Build: %2)\n\n%3 KB\n%4 KB Free on %5")
            .arg(ProgramVersion(), kBuild)
            .arg(TotalMemoryKilobytes())
            .arg(FreeKilobytes(directory))
            .arg(directory);
    QMessageBox::about(parent, "About Orvandel", text);
}
