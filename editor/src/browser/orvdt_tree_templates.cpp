// The templates below the logic-block category, read afresh each time.
#include <QCoreApplication>
#include <QEvent>

#include "browser/orvdt_tree.h"
#include "browser/templates.h"
#include "platform/atomic_file.h"

namespace {

constexpr Qt::ItemFlags kTemplateFlags =
    Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;

QString Tr(const char* text, int count = -1) {
    return QCoreApplication::translate("COrvdtTree", text, nullptr, count);
}

// What the user should know about the file, or empty: an unreadable file,
// templates left out, lines cut.
QString ProblemsOf(const TemplatesFile& file) {
    if (file.readError != 0)
        return Tr("%1 cannot be read: %2")
            .arg(kTemplatesFileName,
                 QString::fromStdString(platform::DescribeFileError(file.readError)));
    QStringList problems;
    if (file.omittedTemplates > 0)
        problems << Tr("%n more template(s) not shown: at most %1 fit",
                       static_cast<int>(file.omittedTemplates))
                        .arg(kMaxTemplates);
    if (file.shortenedLines > 0)
        problems << Tr("%n line(s) longer than %1 bytes cut", static_cast<int>(file.shortenedLines))
                        .arg(kMaxTemplateLineBytes);
    return problems.join("; ");
}

}  // namespace

void COrvdtTree::RefreshTemplates() {
    const TemplatesFile file = ReadTemplatesFile(TemplatesPath().toStdString());
    QTreeWidgetItem* category = FindItem(static_cast<int>(kLogicBlocksCategoryId));
    if (!category) return;
    const bool wasCurrent = currentItem() && currentItem()->parent() == category;
    const int currentId = ItemId(currentItem());
    qDeleteAll(category->takeChildren());
    for (std::size_t index = 0; index < file.templates.size(); ++index) {
        category->addChild(NewItem(QString::fromStdString(file.templates[index].name),
                                   kLogicBlocksCategoryId, TemplateIdOf(index), kTemplateFlags));
    }
    const QString problems = ProblemsOf(file);
    if (!problems.isEmpty()) {
        // A note in the tree, not a message box: the file is read each time
        // the window is activated.
        auto* note = new QTreeWidgetItem(QStringList{problems});
        note->setToolTip(0, problems);
        note->setFlags(Qt::NoItemFlags);
        category->addChild(note);
    }
    if (wasCurrent) {
        QTreeWidgetItem* same = FindItem(currentId);
        setCurrentItem(same ? same : category);
    }
}

void COrvdtTree::changeEvent(QEvent* event) {
    QTreeWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) RefreshTemplates();
}
