/*
 * Paints one line of sample text with its own font and colour; each setter stores its value and
 * schedules a repaint.
 */
#include "options/color_sample.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

constexpr int kPadding = 3;

}  // namespace

CColorSample::CColorSample(const QString& text, QWidget* parent)
    : QWidget(parent), m_sample(text), m_font(font()) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CColorSample::SetTextColor(const QColor& color) {
    m_text = color;
    update();
}

void CColorSample::SetBackground(std::optional<QColor> color) {
    m_background = color;
    update();
}

void CColorSample::SetSampleFont(const QFont& font) {
    m_font = font;
    // The size hint depends on the font, so the layout is told to ask for it again.
    updateGeometry();
    update();
}

QSize CColorSample::sizeHint() const {
    const QFontMetrics metrics(m_font);
    // Text width and font height plus kPadding (3 px) on each side.
    return {metrics.horizontalAdvance(m_sample) + 2 * kPadding, metrics.height() + 2 * kPadding};
}

void CColorSample::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Without a background nothing is filled, so the parent shows through.
    if (m_background) painter.fillRect(rect(), *m_background);
    painter.setFont(m_font);
    painter.setPen(m_text);
    painter.drawText(rect().adjusted(kPadding, 0, -kPadding, 0), Qt::AlignVCenter | Qt::AlignLeft,
                     m_sample);
}
