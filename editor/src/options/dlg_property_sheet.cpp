/*
 * Builds the settings dialog from five tabbed option pages. exec reloads every value from the
 * settings and hands them to each page; accept has the pages store into a copy, saves it, and only
 * then updates the engine's log files and the editor colours before closing.
 */
#include "options/dlg_property_sheet.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/editor_settings.h"
#include "engine/ov_engine.h"
#include "options/page_constants.h"
#include "options/page_editor.h"
#include "options/page_logs.h"
#include "options/page_macro.h"
#include "options/page_printing.h"

namespace {

// Room for a long constant's value beside its name.
constexpr int kDefaultWidth = 520;

}  // namespace

CDlgPropertySheet::CDlgPropertySheet(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Orvandel Settings"));
    m_tabs = new QTabWidget;
    m_pages = {new CPageMacro, new CPageEditor, new CPageConstants, new CPageLogs,
               new CPagePrinting};
    // Titles pair with m_pages by index, so the printing page is the "Other" tab.
    const std::array<QString, kPageCount> titles = {tr("Macro"), tr("Editor"), tr("Constants"),
                                                    tr("Logs"), tr("Other")};
    for (std::size_t i = 0; i < kPageCount; ++i) m_tabs->addTab(m_pages[i], titles[i]);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                                         QDialogButtonBox::Help);
    connect(buttons, &QDialogButtonBox::helpRequested, this,
            [this] { emit helpRequested(kHelpContext); });
    // A dialog-wide action makes the help key work from any page, emitting the same context as the
    // Help button.
    auto* help = new QAction(this);
    help->setShortcut(QKeySequence::HelpContents);
    connect(help, &QAction::triggered, this, [this] { emit helpRequested(kHelpContext); });
    addAction(help);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgPropertySheet::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgPropertySheet::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(buttons);
    // Height comes from the laid-out pages; width is fixed at kDefaultWidth.
    resize(kDefaultWidth, sizeHint().height());
}

int CDlgPropertySheet::exec() {
    // Reloading on every exec discards what a cancelled run left on the pages.
    m_values = LoadOptionsValues();
    for (COptionsPage* page : m_pages) page->Load(m_values);
    return QDialog::exec();
}

void CDlgPropertySheet::accept() {
    // Pages store into a copy so that a refusal or a failed save leaves m_values as loaded.
    OptionsValues values = m_values;
    for (COptionsPage* page : m_pages) {
        if (page->Store(values)) continue;
        // The first page that refuses is brought to the front and the dialog stays open.
        m_tabs->setCurrentWidget(page);
        return;
    }
    if (!SaveOptionsValues(values)) {
        // Stays open with every choice in place, so that nothing is lost.
        QMessageBox::warning(this, windowTitle(),
                             tr("The settings could not all be saved. Please try again."));
        return;
    }
    m_values = values;
    LoadEditorColors();
    COVEngine::SetTraceFile(values.traceLog);
    COVEngine::SetEventFile(values.eventLog);
    COVEngine::SetErrorFile(values.errorLog);
    QDialog::accept();
}
