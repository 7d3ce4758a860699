/*
 * Settings page for the error-logging switch and the paths of the three log files. AddRow builds
 * each path as a LogRow (a label, a line edit and a browse button) in one grid row, and the
 * button's file dialog writes into that row's edit. Load fills the widgets and then calls
 * EnableErrorLog, so the error row's enabled state matches the checkbox; after that, the toggled
 * signal keeps it matched. Store copies everything back and always succeeds.
 */
#include "options/page_logs.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CPageLogs::CPageLogs(QWidget* parent) : COptionsPage(parent) {
    auto* layout = new QVBoxLayout(this);
    auto* text =
        new QLabel(tr("These logs record program errors, diagnostics, and other internal "
                      "information to help you resolve problems with your Orvandel "
                      "macros."));
    text->setWordWrap(true);
    layout->addWidget(text);
    m_errorLogEnabled = new QCheckBox(tr("Enable error logging"));
    m_errorLogEnabled->setObjectName("errorLogEnabled");
    layout->addWidget(m_errorLogEnabled);

    auto* grid = new QGridLayout;
    // Each row has the label in column 0, the path in column 1 and the button in column 2; column
    // 1 takes the spare width.
    m_errorLog = AddRow(*grid, 0, tr("Error log:"), "errorLog", tr("Choose error log"),
                        tr("Choose the system error log:"));
    m_eventLog = AddRow(*grid, 1, tr("Event log:"), "eventLog", tr("Choose event log"),
                        tr("Choose the system event log:"));
    m_traceLog = AddRow(*grid, 2, tr("Trace file:"), "traceLog", tr("Choose trace log"),
                        tr("Choose the system trace file:"));
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    layout->addStretch();
    connect(m_errorLogEnabled, &QCheckBox::toggled, this, &CPageLogs::EnableErrorLog);
}

CPageLogs::LogRow CPageLogs::AddRow(QGridLayout& grid, int row, const QString& label,
                                    const QString& name, const QString& tooltip,
                                    const QString& caption) {
    // The edit gets the given object name and the button gets "browse_" plus that name.
    LogRow parts{new QLabel(label), new QLineEdit, new QPushButton(tr("..."))};
    parts.edit->setObjectName(name);
    parts.label->setBuddy(parts.edit);
    parts.browse->setObjectName("browse_" + name);
    parts.browse->setToolTip(tooltip);
    // The edit pointer is captured on its own because parts is a local that is returned by value,
    // so capturing it by reference would dangle.
    QLineEdit* edit = parts.edit;
    connect(parts.browse, &QPushButton::clicked, this,
            [this, edit, caption] { ChooseLog(edit, caption); });
    grid.addWidget(parts.label, row, 0);
    grid.addWidget(parts.edit, row, 1);
    grid.addWidget(parts.browse, row, 2);
    return parts;
}

void CPageLogs::Load(const OptionsValues& values) {
    m_errorLogEnabled->setChecked(values.errorLogEnabled);
    m_errorLog.edit->setText(QString::fromStdString(values.errorLog));
    m_eventLog.edit->setText(QString::fromStdString(values.eventLog));
    m_traceLog.edit->setText(QString::fromStdString(values.traceLog));
    // setChecked emits toggled only when the state changes, so the row is updated here explicitly.
    EnableErrorLog();
}

bool CPageLogs::Store(OptionsValues& values) {
    values.errorLogEnabled = m_errorLogEnabled->isChecked();
    values.errorLog = m_errorLog.edit->text().toStdString();
    values.eventLog = m_eventLog.edit->text().toStdString();
    values.traceLog = m_traceLog.edit->text().toStdString();
    return true;
}

// Only the error-log row is greyed out; the event and trace rows stay enabled.
void CPageLogs::EnableErrorLog() {
    const bool enabled = m_errorLogEnabled->isChecked();
    m_errorLog.label->setEnabled(enabled);
    m_errorLog.edit->setEnabled(enabled);
    m_errorLog.browse->setEnabled(enabled);
}

void CPageLogs::ChooseLog(QLineEdit* edit, const QString& caption) {
    // Browsing starts in the folder of the current path, and a cancelled dialog leaves the edit
    // unchanged.
    const QString chosen = QFileDialog::getOpenFileName(
        this, caption, QFileInfo(edit->text()).absolutePath(),
        tr("Log Files (*.log);;All Files (*)"), nullptr, QFileDialog::DontUseNativeDialog);
    if (!chosen.isEmpty()) edit->setText(chosen);
}
