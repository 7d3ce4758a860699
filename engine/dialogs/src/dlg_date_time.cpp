/*
 * Builds the date and time dialog: a prompt hidden while empty, a calendar-popup date picker and
 * an HH:mm:ss time picker, and OK and Cancel. SetMoment stores the moment and presets both
 * pickers, falling back to today or to midnight for invalid fields. Moment() overwrites only the
 * fields of the enabled pickers, so disabled parts come back exactly as given, invalid values
 * included.
 */
#include "qtdialogs/dlg_date_time.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "qtdialogs/label_fit.h"
#include "qtdialogs/modal_run.h"
#include "qtdialogs/ok_cancel.h"
#include "qtdialogs/qt_text.h"

namespace {

constexpr int kPickerMinWidth = 180;

// The locale's short date, always with a four-digit year.
QString DateFormat() {
    // For example, a short format of dd/MM/yy becomes dd/MM/yyyy, while a format that already
    // holds yyyy is kept as it is.
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    if (!format.contains(QStringLiteral("yyyy")))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return format;
}

QDate DateOf(const DialogDateTime& moment) {
    const QDate date(moment.year, moment.month, moment.day);
    // A field out of range, such as month 13 or day 0, makes the date invalid, so the picker
    // starts at today instead.
    return date.isValid() ? date : QDate::currentDate();
}

QTime TimeOf(const DialogDateTime& moment) {
    const QTime time(moment.hour, moment.minute, moment.second);
    // A field out of range, such as hour 24 or minute 60, makes the time invalid, so the picker
    // starts at 00:00:00.
    return time.isValid() ? time : QTime(0, 0);
}

}  // namespace

CDlgDateTime::CDlgDateTime(const std::string& caption, QWidget* parent)
    : QDialog(parent),
      m_prompt(new QLabel(this)),
      m_date(new QDateEdit(this)),
      m_time(new QTimeEdit(this)) {
    setWindowTitle(qtdialogs::ToQString(caption));
    // The prompt stays hidden until SetPrompt gives it a non-empty text.
    m_prompt->hide();
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(DateFormat());
    m_date->setMinimumWidth(kPickerMinWidth);
    m_time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    m_time->setMinimumWidth(kPickerMinWidth);

    auto* pickers = new QFormLayout;
    pickers->addRow(QStringLiteral("&Date:"), m_date);
    pickers->addRow(QStringLiteral("&Time:"), m_time);

    QDialogButtonBox* buttons = qtdialogs::MakeOkCancel(*this);

    auto* layout = new QVBoxLayout(this);
    // SetFixedSize holds the window at its layout's size hint, so it grows again when the prompt
    // appears.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(m_prompt);
    layout->addLayout(pickers);
    layout->addSpacing(6);
    layout->addWidget(buttons);
}

void CDlgDateTime::SetPrompt(const std::string& prompt) {
    qtdialogs::SetPlainLabelText(*m_prompt, qtdialogs::ToQString(prompt));
    m_prompt->setVisible(!prompt.empty());
}

void CDlgDateTime::SetMoment(const DialogDateTime& moment, DateTimeParts parts) {
    m_given = moment;
    m_date->setDate(DateOf(moment));
    m_time->setTime(TimeOf(moment));
    // kDateOnly disables the time picker and kTimeOnly the date picker; any other value leaves
    // both pickers enabled.
    m_date->setEnabled(parts != DateTimeParts::kTimeOnly);
    m_time->setEnabled(parts != DateTimeParts::kDateOnly);
    (m_date->isEnabled() ? static_cast<QWidget*>(m_date) : m_time)->setFocus();
}

int CDlgDateTime::DoModal() {
    return qtdialogs::RunOkCancel(*this);
}

DialogDateTime CDlgDateTime::Moment() const {
    DialogDateTime moment = m_given;
    if (m_date->isEnabled()) {
        const QDate date = m_date->date();
        moment.year = date.year();
        moment.month = date.month();
        moment.day = date.day();
    }
    if (m_time->isEnabled()) {
        const QTime time = m_time->time();
        moment.hour = time.hour();
        moment.minute = time.minute();
        moment.second = time.second();
    }
    return moment;
}
