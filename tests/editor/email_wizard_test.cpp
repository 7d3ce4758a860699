// The e-mail wizard: the lines it adds, and the values it refuses, on Qt's
// offscreen platform (the form needs no window system to show what it does).
#include "wizard/email_wizard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QTimer>

#include "engine/macro_line.h"
#include "offscreen_application.h"

namespace {

using guitest::OffscreenApplication;

using Lines = std::vector<std::string>;

TEST(EmailLines, FilledFieldsInOrderThenAttachmentsThenSend) {
    EmailFields fields;
    fields.server = "localhost";
    fields.to = "a@example.org, b@example.org";
    fields.body = "%REPORT";
    fields.replyTo = "me@example.org";
    EXPECT_EQ(
        EmailLines(fields),
        (Lines{"SetEmailServer(\"localhost\")", "SetEmailTo(\"a@example.org, b@example.org\")",
               "SetEmailBody(\"%REPORT\")", "SetEmailReplyTo(\"me@example.org\")", "SendEmail()"}));
    fields.attachments = {"/tmp/a.txt", "/tmp/b.log"};
    const Lines lines = EmailLines(fields);
    EXPECT_EQ(Lines(lines.end() - 4, lines.end()),
              (Lines{"ClearEmailAttachments()", "AddEmailAttachment(\"/tmp/a.txt\")",
                     "AddEmailAttachment(\"/tmp/b.log\")", "SendEmail()"}));
    for (const std::string& line : lines) {
        int code = 0;
        EXPECT_TRUE(CheckSyntax(line, code)) << line << " " << code;
    }
}

// OK with these values: accepted, or the warning's text.
QString TryOk(const EmailFields& fields) {
    OffscreenApplication();
    CEmailWizardDlg wizard(nullptr);
    wizard.SetFields(fields);
    QString warning;
    // Lives only as long as this call: answers the warning box, if one shows.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            warning = box->text();
            box->accept();
        }
    });
    answer.start(0);
    wizard.show();
    wizard.accept();
    return wizard.result() == QDialog::Accepted ? QString("accepted") : warning;
}

TEST(EmailWizard, RefusesWhatCannotGoInALine) {
    EmailFields good;
    good.server = "localhost";
    good.to = "a@example.org";
    EXPECT_EQ(TryOk(good), "accepted");
    EmailFields noServer = good;
    noServer.server.clear();
    EXPECT_TRUE(TryOk(noServer).contains("Server is needed"));
    EmailFields quoted = good;
    quoted.subject = "say \"hi\"";
    EXPECT_TRUE(TryOk(quoted).contains("Subject may hold neither"));
    EmailFields attached = good;
    attached.attachments = {"/tmp/a\"b"};
    EXPECT_TRUE(TryOk(attached).contains("attachment"));
}

}  // namespace
