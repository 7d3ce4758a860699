/*
 * Builds a read-only settings page that lists the engine's global variables as name and value rows
 * in a two-column table. Load and Store do nothing, so nothing on this page ever reaches the
 * options.
 */
#include "options/page_constants.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/ov_engine.h"

namespace {

// Smallest width in pixels for the name column.
constexpr int kNameColumnWidth = 130;

}  // namespace

CPageConstants::CPageConstants(QWidget* parent) : COptionsPage(parent) {
    auto* group = new QGroupBox(tr("System Constants"));
    auto* inside = new QVBoxLayout(group);
    auto* text =
        new QLabel(tr("System constants are variables defined by Orvandel for use in "
                      "your own macro scripts."));
    text->setWordWrap(true);
    inside->addWidget(text);

    auto* list = new QTreeWidget;
    list->setObjectName("constants");
    list->setHeaderLabels({tr("Constant"), tr("Value")});
    list->setRootIsDecorated(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->header()->setStretchLastSection(true);
    // When the engine holds no globals yet, they are defined here so the table is not blank; a set
    // that is already filled is used as it is.
    if (COVEngine::GlobalVariables().empty()) COVEngine::DefineGlobalVariables();
    for (const auto& [name, value] : COVEngine::GlobalVariables()) {
        auto* item = new QTreeWidgetItem(
            QStringList{QString::fromStdString(name), QString::fromStdString(value)});
        // Column 1 holds the value, which is also its tooltip.
        item->setToolTip(1, item->text(1));  // a long path shows whole on hover
        list->addTopLevelItem(item);
    }
    // Wide enough for the longest name, so that none is cut.
    list->resizeColumnToContents(0);
    // The name column takes the wider of its contents and kNameColumnWidth: contents needing 90
    // give 130, and contents needing 200 give 200.
    list->header()->resizeSection(0, std::max(kNameColumnWidth, list->columnWidth(0)));
    inside->addWidget(list);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
}
