/*
 * Shows a modal box with one line edit for a macro line and repeats it until the text is accepted
 * or the box is cancelled. AskForMacroLine decodes the stored bytes for display. EditOnce shows
 * the box once and writes the typed text back. Each accepted text is encoded and checked against
 * the byte limit and then the syntax check. A refusal shows an error box and reopens the edit box
 * with the text as typed.
 */
#include "view/manual_edit_dialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>

#include "engine/macro_line.h"
#include "view/line_edits.h"
#include "view/line_text.h"

namespace {

constexpr int kMinimumBoxWidth = 480;
constexpr const char* kTooLongText = "The line is too long: a macro line holds at most 1 MiB.";

// One showing of the box; false when cancelled.
bool EditOnce(QWidget* parent, QString& text) {
    QDialog dialog(parent);
    dialog.setWindowTitle(QString::fromLatin1(kEditLineTitle));
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(QStringLiteral("Macro &Line:"), &dialog);
    auto* edit = new QLineEdit(text, &dialog);
    edit->setObjectName(QString::fromLatin1(kLineEditObjectName));
    // The edit's limit counts QChars, not bytes, so an encoded line can still be longer than the
    // limit; AskForMacroLine checks the byte size again after encoding.
    edit->setMaxLength(static_cast<int>(kMaxEditedLineBytes));
    label->setBuddy(edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addWidget(buttons);
    dialog.setMinimumWidth(kMinimumBoxWidth);
    if (dialog.exec() != QDialog::Accepted) return false;
    text = edit->text();
    return true;
}

void Refuse(QWidget* parent, const char* why) {
    QMessageBox box(QMessageBox::Critical, QString::fromLatin1(kEditLineTitle),
                    QString::fromLatin1(why), QMessageBox::Ok, parent);
    box.exec();
}

}  // namespace

std::optional<std::string> AskForMacroLine(QWidget* parent, const std::string& initial) {
    const QString shown = DecodeLine(initial);
    // The text carries over from one round to the next, so a refused entry reappears exactly as
    // the user typed it.
    QString text = shown;
    while (EditOnce(parent, text)) {
        // Untouched text keeps its bytes, whatever their encoding.
        std::string line = text == shown ? initial : EncodeLine(text);
        int code = 0;
        if (line.size() > kMaxEditedLineBytes)
            Refuse(parent, kTooLongText);
        else if (!CheckSyntax(line, code))
            Refuse(parent, kSyntaxFailedText);
        else
            return line;
    }
    return std::nullopt;
}
