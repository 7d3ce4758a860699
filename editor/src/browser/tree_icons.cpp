#include "browser/tree_icons.h"

#include <QHash>
#include <QString>

#include "engine/catalogue.h"
#include "frame/command_icons.h"

namespace {

constexpr const char* kCategorySuffix = " functions";

// "Send Keys functions" shows "SK" like a command "SendKeys" would.
QString ShortName(const OV_CATEGORY& category) {
    QString name = QString::fromUtf8(category.name);
    if (name.endsWith(kCategorySuffix)) name.chop(static_cast<int>(qstrlen(kCategorySuffix)));
    return name;
}

}  // namespace

QIcon CategoryIcon(std::uint32_t categoryId) {
    static QHash<std::uint32_t, QIcon> cache;
    const auto found = cache.constFind(categoryId);
    if (found != cache.constEnd()) return *found;
    const OV_CATEGORY* category = GetCategoryById(categoryId);
    const QIcon icon = category ? CommandIcon(ShortName(*category)) : QIcon();
    cache.insert(categoryId, icon);
    return icon;
}
