/*
 * The Command Wizard: a combo of command names over a grid of parameter rows and a help box.
 * SetLine and SetCommandName both go through ShowFields. It selects the name with m_settingUp
 * raised so OnCommandText ignores it, then SetUpFields fills rows and help. Picking a different
 * command resets the rows to empty. On OK, accept reads the rows, scrambles secret fields and
 * composes the line into m_line, keeping the dialog open while either step fails.
 */
#include "wizard/edit_dlg.h"

#include <QComboBox>
#include <QCompleter>
#include <QCursor>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/dsn_collection.h"
#include "common/text_case.h"
#include "wizard/command_names.h"
#include "wizard/line_builder.h"
#include "wizard/secret_fields.h"

namespace {

constexpr int kMinimumWidth = 560;
constexpr int kHelpMinimumHeight = 90;
constexpr const char* kTitle = "Command Wizard";
constexpr const char* kObsoleteMessage =
    "This is an obsolete function, and has been superceded by a newer version.\n\nWe will "
    "automatically convert it for you, but if you don't want to accept the change, just cancel "
    "from the Command Wizard. Orvandel will still correctly process the old version when you run "
    "your macro.";

// Help is the command's signature, followed by its category's description when the category is
// found.
QString HelpFor(const OV_COMMAND& command) {
    QString text = QString::fromStdString(command.DescribeSignature());
    if (const OV_CATEGORY* category = GetCategoryById(command.categoryId))
        text += "\n\n" + QString(GetCategoryDescription(category->descriptionStringId));
    return text;
}

}  // namespace

CEditDlg::CEditDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(kTitle);
    BuildLayout();
    const std::vector<std::string> names = WizardCommandNames();
    for (const std::string& name : names) m_commandBox->addItem(QString::fromStdString(name));
    // An empty name shows the first listed command.
    SetCommandName({});
}

CEditDlg::~CEditDlg() = default;

void CEditDlg::BuildLayout() {
    setMinimumWidth(kMinimumWidth);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    m_commandBox = new QComboBox(this);
    m_commandBox->setObjectName("command");
    m_commandBox->setEditable(true);
    m_commandBox->setInsertPolicy(QComboBox::NoInsert);
    m_commandBox->completer()->setCompletionMode(QCompleter::InlineCompletion);
    m_commandBox->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    auto* commandLabel = new QLabel("&Command:", this);
    commandLabel->setBuddy(m_commandBox);
    grid->addWidget(commandLabel, 0, 0);
    grid->addWidget(m_commandBox, 0, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    for (int n = 1; n <= kWizardParamCount; ++n) {
        // m_rows is indexed from 0 while Row(n) counts from 1.
        m_rows[static_cast<size_t>(n - 1)] = std::make_unique<CParamRow>(this, grid, n, n);
        CParamRow& row = Row(n);
        // Edits re-check OK and the math hint; list choices only affect OK.
        connect(row.Edit(), &QLineEdit::textChanged, this, [this] {
            UpdateOk();
            UpdateMathHint();
        });
        connect(row.List(), &QComboBox::currentIndexChanged, this, [this] { UpdateOk(); });
        connect(row.Browse(), &QToolButton::clicked, this, [this, n] { Browse(n); });
    }
    layout->addLayout(grid);
    auto* helpBox = new QGroupBox("Help", this);
    auto* helpLayout = new QVBoxLayout(helpBox);
    m_help = new QLabel(helpBox);
    m_help->setObjectName("help");
    m_help->setWordWrap(true);
    m_help->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_help->setMinimumHeight(kHelpMinimumHeight);
    m_help->setTextInteractionFlags(Qt::TextSelectableByMouse);
    helpLayout->addWidget(m_help);
    layout->addWidget(helpBox);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &CEditDlg::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &CEditDlg::reject);
    layout->addWidget(m_buttons);
    connect(m_commandBox, &QComboBox::currentTextChanged, this, &CEditDlg::OnCommandText);
    auto* pointer = new QShortcut(QKeySequence("Ctrl+Shift+C"), this);
    connect(pointer, &QShortcut::activated, this, &CEditDlg::TakePointerPosition);
}

QPushButton* CEditDlg::OkButton() const {
    return m_buttons->button(QDialogButtonBox::Ok);
}

void CEditDlg::SetLine(const std::string& line) {
    m_line = line;
    const LoadedLine loaded = LoadLineIntoFields(line);
    m_convertedObsolete = loaded.convertedObsolete;
    m_negated = loaded.fields.negated;
    // The note is appended to the help until a different command is picked, which clears it.
    m_lineNote = loaded.extraParameters > 0
                     ? QString(
                           "\n\nThe line has %1 more parameter(s) than the wizard can show; "
                           "they are kept, and the syntax check refuses them.")
                           .arg(loaded.extraParameters)
                     : QString();
    ShowFields(loaded.fields);
}

void CEditDlg::SetCommandName(const std::string& name) {
    WizardFields fields;
    fields.command = name;
    if (name.empty() && m_commandBox->count() > 0)
        fields.command = m_commandBox->itemText(0).toStdString();
    ShowFields(fields);
}

void CEditDlg::SetLabels(const std::vector<std::string>& labels) {
    m_labels = labels;
}

int CEditDlg::exec() {
    // Shown before the dialog opens, parented to the parent widget, and cleared so a second exec
    // does not repeat it.
    if (m_convertedObsolete) {
        m_convertedObsolete = false;
        QMessageBox::information(parentWidget(), kTitle, kObsoleteMessage);
    }
    return QDialog::exec();
}

void CEditDlg::showEvent(QShowEvent* event) {
    // A nested wizard stands a little below and right of the one that opened it.
    constexpr int kNestedOffset = 10;
    // Only a wizard opened from another wizard, as BrowseNested does, is offset.
    if (auto* outer = dynamic_cast<CEditDlg*>(parentWidget()))
        move(outer->pos() + QPoint(kNestedOffset, kNestedOffset));
    QDialog::showEvent(event);
}

void CEditDlg::ShowFields(const WizardFields& fields) {
    const OV_COMMAND* command = GetCommandByName(fields.command);
    m_settingUp = true;
    // A known command shows in the catalogue's spelling; an unknown name shows as given.
    const QString name = QString::fromStdString(command ? command->name : fields.command);
    const int index = m_commandBox->findText(name, Qt::MatchFixedString);
    if (index >= 0) m_commandBox->setCurrentIndex(index);
    // The edit text is set after the index so an unknown name still appears in the box.
    m_commandBox->setEditText(name);
    m_settingUp = false;
    SetUpFields(command, fields);
}

void CEditDlg::OnCommandText(const QString& text) {
    if (m_settingUp) return;
    const OV_COMMAND* command = GetCommandByName(text.toStdString());
    // The same command found again, e.g. after a change of case, keeps the rows; a different or
    // unknown name clears them.
    if (command != nullptr && command == m_command) return;
    m_lineNote.clear();
    SetUpFields(command, WizardFields{});
}

void CEditDlg::SetUpFields(const OV_COMMAND* command, const WizardFields& fields) {
    m_command = command;
    if (command == nullptr) {
        // With no command every row is hidden, and OK stays disabled since m_command is null.
        for (auto& row : m_rows) row->Hide();
        m_help->setText(kCommandNotRecognized);
        UpdateOk();
        return;
    }
    WizardFields shown = fields;
    // Secrets are revealed on a copy, so the caller's fields are untouched while the rows show the
    // revealed form.
    RevealSecrets(*command, shown);
    for (int n = 1; n <= kWizardParamCount; ++n)
        Row(n).Setup(*command, n, QString::fromStdString(shown.Param(n)));
    std::string unavailable;
    // For database commands without ODBC, the reason is put ahead of the help.
    const bool odbcMissing = IsDatabaseCommand(command->id) && !IsODBCInstalled(&unavailable);
    m_help->setText((odbcMissing ? QString::fromStdString(unavailable) + "\n\n" : QString()) +
                    HelpFor(*command) + m_lineNote);
    UpdateOk();
    UpdateMathHint();
}

void CEditDlg::UpdateOk() {
    // OK is enabled only for a recognized command whose existing required rows are all non-empty.
    bool complete = m_command != nullptr;
    for (const auto& row : m_rows)
        if (row->Exists() && row->Required() && row->Text().isEmpty()) complete = false;
    OkButton()->setEnabled(complete);
}

void CEditDlg::UpdateMathHint() {
    const bool math = m_command && EqualsNoCase(m_command->name, "MathExpression");
    // Parameter 2 holds the expression whose function is looked up.
    const std::string hint = math ? MathFunctionHint(Row(2).Text().toStdString()) : "";
    Row(2).Edit()->setToolTip(QString::fromStdString(hint));
}

WizardFields CEditDlg::ReadFields() const {
    WizardFields fields;
    fields.command = m_command ? m_command->name : m_commandBox->currentText().toStdString();
    fields.negated = m_negated;
    for (int n = 1; n <= kWizardParamCount; ++n)
        fields.Param(n) = m_rows[static_cast<size_t>(n - 1)]->Text().toStdString();
    return fields;
}

void CEditDlg::accept() {
    // Return with OK disabled still lands here.
    if (!OkButton()->isEnabled()) return;
    WizardFields fields = ReadFields();
    std::string error;
    // Secrets are scrambled before composing; a failure keeps the dialog open with a warning.
    if (m_command && !ScrambleSecrets(*m_command, fields, error)) {
        QMessageBox::warning(this, kTitle, QString::fromStdString(error));
        return;
    }
    std::string line;
    if (!ComposeLine(fields, line, error)) {
        // A failed syntax check gets a critical box, and other errors get a warning.
        if (error == kSyntaxCheckFailed)
            QMessageBox::critical(this, kTitle, kSyntaxCheckFailed);
        else
            QMessageBox::warning(this, kTitle, QString::fromStdString(error));
        return;
    }
    // m_line changes only here and in SetLine, so a cancelled dialog keeps the line it was given.
    m_line = line;
    QDialog::accept();
}

// Copies the global cursor position into the rows PointerParameters names; commands without
// coordinates are left alone.
void CEditDlg::TakePointerPosition() {
    if (m_command == nullptr) return;
    const auto coordinates = PointerParameters(m_command->name);
    if (!coordinates) return;
    const QPoint position = QCursor::pos();
    Row(coordinates->first).SetText(QString::number(position.x()));
    Row(coordinates->second).SetText(QString::number(position.y()));
}
