/*
 * Uses the program's directory when the templates file sits beside it, else the installed data
 * directory if it exists, else the program's directory anyway.
 */
#include "app/data_directory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "browser/templates.h"
#include "platform/paths.h"

QString SuiteDataDirectory() {
    const QString programDirectory = QCoreApplication::applicationDirPath();
    if (QFileInfo::exists(programDirectory + "/" + kTemplatesFileName)) return programDirectory;
    const QString installed = QString::fromStdString(platform::InstalledDataDirectory());
    if (QFileInfo::exists(installed)) return installed;
    return programDirectory;
}
