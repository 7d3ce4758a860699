#pragma once
// The Command Wizard: builds one macro line from the catalogue record of the
// chosen command, one labelled input per parameter.
#include <QDialog>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/catalogue.h"
#include "wizard/line_loader.h"
#include "wizard/param_row.h"

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QPushButton;

class CEditDlg : public QDialog {
  public:
    explicit CEditDlg(QWidget* parent);
    ~CEditDlg() override;

    // Edit an existing line; an obsolete command is offered as its successor.
    void SetLine(const std::string& line);
    // Start from this command (Add); empty selects the first command.
    void SetCommandName(const std::string& name);
    // The macro's labels, offered by the label chooser.
    void SetLabels(const std::vector<std::string>& labels);
    // Says so first when an obsolete line was converted. QDialog::Accepted
    // on OK.
    int exec() override;
    // The built line, without leading blanks.
    std::string Line() const { return m_line; }

    // For tests and the bench.
    QComboBox* CommandBox() const { return m_commandBox; }
    QLabel* HelpText() const { return m_help; }
    CParamRow& Row(int n) { return *m_rows[static_cast<size_t>(n - 1)]; }
    QPushButton* OkButton() const;
    // Takes the pointer position into the command's coordinate parameters
    // (Ctrl+Shift+C).
    void TakePointerPosition();

    // OK: writes the line, or says why not and stays open.
    void accept() override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void BuildLayout();
    void OnCommandText(const QString& text);
    void ShowFields(const WizardFields& fields);
    void SetUpFields(const OV_COMMAND* command, const WizardFields& fields);
    bool ShowUnavailable(const OV_COMMAND& command);
    void UpdateOk();
    void UpdateMathHint();
    WizardFields ReadFields() const;
    void Browse(int n);
    void BrowseFile(CParamRow& row);
    void BrowseList(CParamRow& row, const QString& title, const QString& prompt);
    void BrowseKeystroke(CParamRow& row);
    void BrowseNested(CParamRow& row);
    void BrowseLabel(CParamRow& row, const QStringList& labels);

    QComboBox* m_commandBox = nullptr;
    QLabel* m_help = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
    std::array<std::unique_ptr<CParamRow>, kWizardParamCount> m_rows;
    const OV_COMMAND* m_command = nullptr;
    std::vector<std::string> m_labels;
    std::string m_line;
    bool m_convertedObsolete = false;
    bool m_negated = false;
    QString m_lineNote;
    bool m_settingUp = false;
};
