#include "app/data_directory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "browser/templates.h"

namespace {

constexpr const char* kInstalledDataDirectory = "/../share/orvandel";

}  // namespace

QString SuiteDataDirectory() {
    const QString programDirectory = QCoreApplication::applicationDirPath();
    if (QFileInfo::exists(programDirectory + "/" + kTemplatesFileName)) return programDirectory;
    const QString installed = QDir::cleanPath(programDirectory + kInstalledDataDirectory);
    if (QFileInfo::exists(installed)) return installed;
    return programDirectory;
}
