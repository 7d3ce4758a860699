/*
 * Builds the Qt window of a message box: a standard icon, when the icon value is known, sits
 * beside the plain message text, above a button box whose buttons depend on the requested set.
 * Each button closes the dialog with its own answer code through done(), so exec() returns that
 * code directly. The same button list decides what Esc and the close box do. AddButtons stores
 * that answer, and reject() either closes with it or ignores the request. The first button of each
 * set is the default and gets the focus.
 */
#include "qtdialogs/message_box_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <algorithm>
#include <vector>

#include "engine/dialog_host.h"
#include "qtdialogs/label_fit.h"

namespace {

// Pairs a Qt standard button with the answer code its click makes exec() return.
struct ButtonAnswer {
    QDialogButtonBox::StandardButton button;
    int answer;
};

// The buttons of each set, the default one first.
std::vector<ButtonAnswer> ButtonsOfSet(unsigned buttons) {
    using B = QDialogButtonBox;
    switch (buttons) {
        case kMbOkCancel:
            return {{B::Ok, kIdOk}, {B::Cancel, kIdCancel}};
        case kMbAbortRetryIgnore:
            return {{B::Abort, kIdAbort}, {B::Retry, kIdRetry}, {B::Ignore, kIdIgnore}};
        case kMbYesNoCancel:
            return {{B::Yes, kIdYes}, {B::No, kIdNo}, {B::Cancel, kIdCancel}};
        case kMbYesNo:
            return {{B::Yes, kIdYes}, {B::No, kIdNo}};
        case kMbRetryCancel:
            return {{B::Retry, kIdRetry}, {B::Cancel, kIdCancel}};
        // kMbOk and any unknown set value both fall back to a lone OK button.
        default:
            return {{B::Ok, kIdOk}};
    }
}

// What Esc and the close box answer; -1: they do nothing.
int EscapeAnswerOfSet(const std::vector<ButtonAnswer>& set) {
    // A set holding Cancel escapes with Cancel. A one-button set escapes with that button, so the
    // lone OK answers kIdOk. Yes/No and Abort/Retry/Ignore get -1, so Esc is ignored there.
    for (const ButtonAnswer& b : set)
        if (b.answer == kIdCancel) return kIdCancel;
    if (set.size() == 1) return set.front().answer;
    return -1;
}

// Only the four known icon values get an icon label; kMbIconNone or any other value leaves column
// 0 empty.
bool HasIcon(unsigned icon) {
    return icon == kMbIconStop || icon == kMbIconQuestion || icon == kMbIconExclamation ||
           icon == kMbIconInformation;
}

QStyle::StandardPixmap PixmapOfIcon(unsigned icon) {
    switch (icon) {
        case kMbIconStop:
            return QStyle::SP_MessageBoxCritical;
        case kMbIconQuestion:
            return QStyle::SP_MessageBoxQuestion;
        case kMbIconExclamation:
            return QStyle::SP_MessageBoxWarning;
        default:
            return QStyle::SP_MessageBoxInformation;
    }
}

QLabel* MakeIconLabel(QWidget& dialog, unsigned icon) {
    QStyle* style = dialog.style();
    // The pixmap is scaled to the style's message-box icon size, for this dialog.
    const int size = style->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &dialog);
    auto* label = new QLabel(&dialog);
    label->setObjectName(QStringLiteral("icon"));
    label->setPixmap(style->standardIcon(PixmapOfIcon(icon), nullptr, &dialog).pixmap(size, size));
    label->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    return label;
}

}  // namespace

CMessageBoxDialog::CMessageBoxDialog(const QString& text, const QString& caption, unsigned buttons,
                                     unsigned icon, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(caption);
    auto* layout = new QGridLayout(this);
    // SetFixedSize pins the window to the layout's size hint, so the user cannot resize the box
    // and it grows to fit the text.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setHorizontalSpacing(16);
    layout->setVerticalSpacing(18);
    if (HasIcon(icon)) layout->addWidget(MakeIconLabel(*this, icon), 0, 0);

    auto* message = new QLabel(this);
    message->setObjectName(QStringLiteral("text"));
    qtdialogs::SetPlainLabelText(*message, text);
    // Keeps at least 220 pixels of text width, and keeps any larger minimum the label already has.
    message->setMinimumWidth(std::max(message->minimumWidth(), 220));
    message->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(message, 0, 1);

    auto* box = new QDialogButtonBox(this);
    AddButtons(*box, buttons);
    // The button box spans both columns of row 1, under the icon and the text.
    layout->addWidget(box, 1, 0, 1, 2);
}

void CMessageBoxDialog::AddButtons(QDialogButtonBox& box, unsigned buttons) {
    const std::vector<ButtonAnswer> set = ButtonsOfSet(buttons);
    // This is derived from the same list as the buttons, so what reject() answers always matches a
    // button on screen.
    m_escapeAnswer = EscapeAnswerOfSet(set);
    for (const ButtonAnswer& b : set) {
        QPushButton* button = box.addButton(b.button);
        // The answer is copied into the lambda by value. A reference to the loop variable would
        // dangle once AddButtons returns.
        const int answer = b.answer;
        connect(button, &QPushButton::clicked, this, [this, answer] { done(answer); });
    }
    // Every case of ButtonsOfSet returns at least one entry, so front() is valid and its button
    // was just added.
    QPushButton* first = box.button(set.front().button);
    first->setDefault(true);
    first->setFocus();
}

void CMessageBoxDialog::reject() {
    // With no escape answer, Esc and the close box leave the dialog open; QDialog::reject is never
    // called here, so exec() does not return Rejected.
    if (m_escapeAnswer >= 0) done(m_escapeAnswer);
}
