/*
 * Declares the log settings page, which holds each of its three path rows as one LogRow.
 */
#pragma once
// "Logs": whether errors are logged, and the three log files.
#include "options/options_page.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CPageLogs : public COptionsPage {
    Q_OBJECT

  public:
    explicit CPageLogs(QWidget* parent = nullptr);

    void Load(const OptionsValues& values) override;
    bool Store(OptionsValues& values) override;

  private:
    // Points at widgets that the page's layouts own; they stay null until AddRow fills them in the
    // constructor.
    struct LogRow {
        QLabel* label = nullptr;
        QLineEdit* edit = nullptr;
        QPushButton* browse = nullptr;
    };
    // The elaborated specifier declares QGridLayout here, so no include is needed.
    LogRow AddRow(class QGridLayout& grid, int row, const QString& label, const QString& name,
                  const QString& tooltip, const QString& caption);
    void ChooseLog(QLineEdit* edit, const QString& caption);
    void EnableErrorLog();

    QCheckBox* m_errorLogEnabled = nullptr;
    LogRow m_errorLog;
    LogRow m_eventLog;
    LogRow m_traceLog;
};
