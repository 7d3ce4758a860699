/*
 * Maps a category id to a tile by handing the category's name, less a trailing " functions", to
 * CommandIcon; an unknown id gives a null icon.
 */
#include "browser/tree_icons.h"

#include <QString>

#include "engine/catalogue.h"
#include "frame/command_icons.h"

namespace {

constexpr const char* kCategorySuffix = " functions";

// "Send Keys functions" shows "SK" like a command "SendKeys" would.
QString ShortName(const OV_CATEGORY& category) {
    QString name = QString::fromUtf8(category.name);
    // For example, "Send Keys functions" loses its 10-character suffix and becomes "Send Keys".
    if (name.endsWith(kCategorySuffix)) name.chop(static_cast<int>(qstrlen(kCategorySuffix)));
    return name;
}

}  // namespace

QIcon CategoryIcon(std::uint32_t categoryId) {
    const OV_CATEGORY* category = GetCategoryById(categoryId);
    return category ? CommandIcon(ShortName(*category)) : QIcon();
}
