#pragma once
// The e-mail wizard: the settings of one message (server, addresses,
// subject, body, attachments) that the macro's e-mail commands will send.
#include <QDialog>
#include <array>

#include "wizard/email_lines.h"

class QLineEdit;
class QListWidget;

class CEmailWizardDlg : public QDialog {
  public:
    explicit CEmailWizardDlg(QWidget* parent);

    EmailFields Fields() const;
    void SetFields(const EmailFields& fields);
    void accept() override;

  private:
    enum Field {
        kServer,
        kFrom,
        kTo,
        kCc,
        kBcc,
        kSubject,
        kBody,
        kReplyTo,
        kErrorsTo,
        kFieldCount
    };

    QWidget* BuildAttachments();
    void AddAttachments();

    std::array<QLineEdit*, kFieldCount> m_edits{};
    QListWidget* m_attachments = nullptr;
};

// Runs the wizard; the lines to add, or none when it was cancelled.
std::vector<std::string> AskForEmailLines(QWidget* parent);
