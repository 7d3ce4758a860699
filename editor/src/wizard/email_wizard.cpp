/*
 * A modal dialog that collects the settings of one message: nine line edits built from
 * kFieldSpecs, and an attachment list with Attach and Remove buttons. Fields() reads the trimmed
 * edits and the list, in row order, into EmailFields, and SetFields puts such values back.
 * accept() keeps the dialog open until the required fields are filled and every value and
 * attachment name can sit between double quotes on one line. AskForEmailLines runs the dialog and
 * turns accepted fields into lines through EmailLines.
 */
#include "wizard/email_wizard.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kMinimumWidth = 460;

// The label carries the mnemonic "&" and the colon shown in the form. Only required fields are
// checked for emptiness in accept().
struct FieldSpec {
    const char* label;
    bool required;
};

// In the order of the form.
constexpr FieldSpec kFieldSpecs[] = {
    {"&Server:", true}, {"&From:", false},     {"&To:", true},
    {"&Cc:", false},    {"&Bcc:", false},      {"Su&bject:", false},
    {"B&ody:", false},  {"&Reply to:", false}, {"&Errors to:", false},
};

// A value is written between double quotes on one line: it may hold
// neither a double quote nor a line break.
bool FitsInALine(const QString& value) {
    // Both CR and LF are refused. accept() passes the untrimmed text, so blanks around a value are
    // allowed here.
    return !value.contains('"') && !value.contains('\n') && !value.contains('\r');
}

// Turns a form label into the name used in warnings, for example "Su&bject:" becomes "Subject".
QString Plain(const char* label) {
    return QString(label).remove('&').remove(':');
}

}  // namespace

CEmailWizardDlg::CEmailWizardDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Send Email Message");
    setMinimumWidth(kMinimumWidth);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // The edits are indexed by the Field enum, and the same index picks the kFieldSpecs label. The
    // table's order must therefore match the enum, or labels and values would be paired wrongly.
    for (int field = 0; field < kFieldCount; ++field) {
        m_edits[static_cast<std::size_t>(field)] = new QLineEdit(this);
        form->addRow(kFieldSpecs[field].label, m_edits[static_cast<std::size_t>(field)]);
    }
    // Only To gets a hint; its text still goes into one SetEmailTo line unchanged.
    m_edits[kTo]->setPlaceholderText("one address, or several separated by commas");
    layout->addLayout(form);
    layout->addWidget(BuildAttachments());
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QWidget* CEmailWizardDlg::BuildAttachments() {
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    // Zero margins keep the list aligned with the form above it.
    row->setContentsMargins(0, 0, 0, 0);
    m_attachments = new QListWidget(box);
    m_attachments->setObjectName("attachments");
    // Stretch factor 1 gives the list all spare width; the button column stays at its natural
    // size.
    row->addWidget(m_attachments, 1);
    auto* column = new QVBoxLayout;
    auto* add = new QPushButton(tr("&Attach..."), box);
    auto* remove = new QPushButton(tr("Re&move"), box);
    connect(add, &QPushButton::clicked, this, &CEmailWizardDlg::AddAttachments);
    // With no current item, currentItem() gives null, and deleting null does nothing.
    connect(remove, &QPushButton::clicked, this, [this] { delete m_attachments->currentItem(); });
    column->addWidget(add);
    column->addWidget(remove);
    column->addStretch();
    row->addLayout(column);
    return box;
}

void CEmailWizardDlg::AddAttachments() {
    // A cancelled file dialog returns no names, so nothing is added. Names are not checked for
    // duplicates, so the same file can be attached twice.
    for (const QString& file : QFileDialog::getOpenFileNames(this, tr("Attach")))
        m_attachments->addItem(file);
}

EmailFields CEmailWizardDlg::Fields() const {
    // Field values are trimmed, but attachment names below are taken exactly as listed.
    const auto text = [this](Field field) {
        return m_edits[static_cast<std::size_t>(field)]->text().trimmed().toStdString();
    };
    // Brace initialisation follows EmailFields' member order (server, to, subject, body, from,
    // bcc, cc, errorsTo, replyTo), not the Field enum order.
    EmailFields fields{text(kServer), text(kTo), text(kSubject),  text(kBody),    text(kFrom),
                       text(kBcc),    text(kCc), text(kErrorsTo), text(kReplyTo), {}};
    for (int row = 0; row < m_attachments->count(); ++row)
        fields.attachments.push_back(m_attachments->item(row)->text().toStdString());
    return fields;
}

void CEmailWizardDlg::SetFields(const EmailFields& fields) {
    // Each pair names its own slot and member, so the order of this table does not matter. Nothing
    // is validated here; accept() does that.
    const std::pair<Field, const std::string*> values[] = {
        {kServer, &fields.server}, {kFrom, &fields.from},       {kTo, &fields.to},
        {kCc, &fields.cc},         {kBcc, &fields.bcc},         {kSubject, &fields.subject},
        {kBody, &fields.body},     {kReplyTo, &fields.replyTo}, {kErrorsTo, &fields.errorsTo},
    };
    for (const auto& [field, value] : values)
        m_edits[static_cast<std::size_t>(field)]->setText(QString::fromStdString(*value));
    // Cleared first, so the list is replaced rather than added to.
    m_attachments->clear();
    for (const std::string& file : fields.attachments)
        m_attachments->addItem(QString::fromStdString(file));
}

void CEmailWizardDlg::accept() {
    // Fields are checked in form order and only the first problem is reported, with focus moved to
    // that edit. The required check uses trimmed text, so a field holding only blanks counts as
    // empty.
    for (int field = 0; field < kFieldCount; ++field) {
        QLineEdit* edit = m_edits[static_cast<std::size_t>(field)];
        QString problem;
        if (kFieldSpecs[field].required && edit->text().trimmed().isEmpty())
            problem = tr("%1 is needed to send the message.");
        else if (!FitsInALine(edit->text()))
            problem = tr("%1 may hold neither a double quote nor a line break.");
        if (problem.isEmpty()) continue;
        QMessageBox::warning(this, windowTitle(), problem.arg(Plain(kFieldSpecs[field].label)));
        edit->setFocus();
        return;
    }
    // Attachments are checked only once every field passes; no item is selected for the user.
    for (int row = 0; row < m_attachments->count(); ++row) {
        if (FitsInALine(m_attachments->item(row)->text())) continue;
        QMessageBox::warning(this, windowTitle(),
                             tr("The attachment %1 has a name that cannot go in a macro line.")
                                 .arg(m_attachments->item(row)->text()));
        return;
    }
    // Reached only when every field and attachment passed, so Fields() then holds values that fit
    // in a line.
    QDialog::accept();
}

std::vector<std::string> AskForEmailLines(QWidget* parent) {
    CEmailWizardDlg wizard(parent);
    // Cancel gives an empty vector. An accepted dialog always gives at least the SendEmail() line.
    if (wizard.exec() != QDialog::Accepted) return {};
    return EmailLines(wizard.Fields());
}
