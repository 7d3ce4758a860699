/*
 * Implements the download window: selectable, wrapping plain-text labels for the URL and the file,
 * a bar, a size line and a Cancel button. SetProgress takes the bytes received and the total,
 * where a total of zero or below means the size is unknown. An unknown size turns the bar into a
 * busy indicator; a known one makes it count thousandths. Cancel and the close box only set
 * m_cancelled and disable the button, and the window never closes itself.
 */
#include "qtdialogs/download_file_dialog.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

#include "qtdialogs/qt_text.h"

namespace {

constexpr int kMinWidth = 420;
// The bar counts in thousandths, whatever the file's size.
constexpr int kBarSteps = 1000;
constexpr double kKilobyte = 1024.0;
constexpr double kMegabyte = kKilobyte * 1024.0;
constexpr double kGigabyte = kMegabyte * 1024.0;

// Sizes use binary units: 1023 gives "1023 bytes", 1600 gives "2 KB" because KB is rounded to
// whole numbers, and 1572864 gives "1.5 MB".
std::string Size(std::uint64_t bytes) {
    const auto value = static_cast<double>(bytes);
    char text[32];
    if (value >= kGigabyte)
        std::snprintf(text, sizeof text, "%.1f GB", value / kGigabyte);
    else if (value >= kMegabyte)
        std::snprintf(text, sizeof text, "%.1f MB", value / kMegabyte);
    else if (value >= kKilobyte)
        std::snprintf(text, sizeof text, "%.0f KB", value / kKilobyte);
    else
        std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(bytes));
    return text;
}

QLabel* PathLabel(const std::string& text, QWidget* parent) {
    auto* label = new QLabel(qtdialogs::ToQString(text), parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

}  // namespace

std::string DescribeDownloadAmount(std::uint64_t received, std::int64_t total) {
    // A negative total means unknown, so only the received size is shown; a total of 0 still
    // prints "of 0 bytes".
    if (total < 0) return Size(received);
    return Size(received) + " of " + Size(static_cast<std::uint64_t>(total));
}

CDownloadFileDialog::CDownloadFileDialog(const std::string& url, const std::string& file)
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_from(PathLabel(url, this)),
      m_to(PathLabel(file, this)),
      m_bar(new QProgressBar(this)),
      m_amount(new QLabel(this)),
      m_cancel(new QPushButton(QStringLiteral("Cancel"), this)) {
    setObjectName(QStringLiteral("VeskDownload"));
    setWindowTitle(QStringLiteral("Downloading"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    // A 0..0 range is the toolkit's busy bar, which moves to and fro.
    m_bar->setRange(0, 0);
    m_bar->setMinimumWidth(kMinWidth);
    m_amount->setTextFormat(Qt::PlainText);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        m_cancelled = true;
        // Once disabled, the button ignores later clicks, including the one closeEvent sends, so
        // the flag is raised just once.
        m_cancel->setEnabled(false);
    });
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("From:"), m_from);
    form->addRow(QStringLiteral("To:"), m_to);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(m_cancel, QDialogButtonBox::RejectRole);
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(form);
    layout->addWidget(m_bar);
    layout->addWidget(m_amount);
    layout->addWidget(buttons);
    // The window starts in the unknown-size state, showing "0 bytes".
    SetProgress(0, -1);
}

void CDownloadFileDialog::ShowWithoutFocus() {
    adjustSize();
    show();
    raise();
}

void CDownloadFileDialog::SetProgress(std::uint64_t received, std::int64_t total) {
    // A total of zero keeps the busy bar, which also avoids dividing by zero. For example, 250 of
    // 1000 bytes gives 250 steps, and a share above 1, such as 1500 of 1000, is capped at a full
    // bar.
    if (total > 0) {
        const double share = static_cast<double>(received) / static_cast<double>(total);
        m_bar->setRange(0, kBarSteps);
        m_bar->setValue(static_cast<int>(std::min(share, 1.0) * kBarSteps));
    } else {
        m_bar->setRange(0, 0);
    }
    m_amount->setText(qtdialogs::ToQString(DescribeDownloadAmount(received, total)));
}

// The close box cancels, as the button does; the window stays until the
// download has ended.
void CDownloadFileDialog::closeEvent(QCloseEvent* event) {
    event->ignore();
    m_cancel->click();
}
