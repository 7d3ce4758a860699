/*
 * Implements the modeless progress window as a top-level widget with dialog flags and a title but
 * no close hint. It holds a plain-text description, a bar and a Cancel button in a fixed-size
 * layout. The ProgressStyle kept at construction decides, in ResizeEverything, whether the bar and
 * the button show. SetDesc reruns ResizeEverything so the window refits each new text. Cancel only
 * sets m_cancelled for the engine to poll.
 */
#include "qtdialogs/dlg_progress.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

#include "qtdialogs/label_fit.h"
#include "qtdialogs/qt_text.h"

namespace {

constexpr int kMinWidth = 320;

// Narrows a long to the int range the bar accepts. For example, 5000000000 on a 64-bit long
// becomes INT_MAX instead of wrapping around.
int ToBarValue(long value) {
    return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

}  // namespace

CDlgProgress::CDlgProgress(const ProgressStyle& style)
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_style(style),
      m_desc(new QLabel(this)),
      m_bar(new QProgressBar(this)),
      m_cancel(new QPushButton(QStringLiteral("Cancel"), this)),
      m_buttons(new QDialogButtonBox(this)) {
    setObjectName(QStringLiteral("VeskProgress"));
    // This is set before the first show, because changing the window flags of a shown widget hides
    // it.
    if (style.topmost) setWindowFlag(Qt::WindowStaysOnTopHint);
    m_desc->setTextFormat(Qt::PlainText);
    m_desc->setMinimumWidth(kMinWidth);
    // The bar counts 0 to 100 until SetLimits supplies the macro's own range.
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_bar->setMinimumWidth(kMinWidth);
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_cancelled = true; });

    m_buttons->addButton(m_cancel, QDialogButtonBox::RejectRole);

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(m_desc);
    layout->addWidget(m_bar);
    layout->addWidget(m_buttons);
}

// Shown and focused, as a macro expects: one that goes on typing into a
// program activates that program first.
void CDlgProgress::CreateProgressWindow() {
    ResizeEverything();
    BringToFront();
}

void CDlgProgress::BringToFront() {
    show();
    raise();
    activateWindow();
}

void CDlgProgress::SetDesc(const std::string& text) {
    qtdialogs::SetPlainLabelText(*m_desc, qtdialogs::ToQString(text));
    // SetPlainLabelText drops the minimum width to 0 for short text; this puts kMinWidth back,
    // while wrapped text keeps its wider readable width.
    m_desc->setMinimumWidth(std::max(m_desc->minimumWidth(), kMinWidth));
    ResizeEverything();
}

void CDlgProgress::SetTitle(const std::string& title) {
    setWindowTitle(qtdialogs::ToQString(title));
}

void CDlgProgress::SetLimits(long low, long high) {
    // A high below low collapses to an empty range at low; for example, (10, 5) gives 10..10.
    m_bar->setRange(ToBarValue(low), ToBarValue(std::max(low, high)));
}

void CDlgProgress::SetIndex(long index) {
    // The bar ignores values outside its range; show the nearest end instead.
    m_bar->setValue(std::clamp(ToBarValue(index), m_bar->minimum(), m_bar->maximum()));
}

void CDlgProgress::ResizeEverything() {
    m_bar->setVisible(m_style.showBar);
    m_cancel->setVisible(m_style.showCancel);
    m_buttons->setVisible(m_style.showCancel);
    adjustSize();
}

void CDlgProgress::closeEvent(QCloseEvent* event) {
    event->ignore();
}
