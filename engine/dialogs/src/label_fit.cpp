#include "qtdialogs/label_fit.h"

#include <QFontMetrics>
#include <QLabel>
#include <QStringList>
#include <algorithm>

namespace qtdialogs {

namespace {

constexpr QChar kZeroWidthSpace(0x200B);

int WidestLine(const QFontMetrics& metrics, const QString& text) {
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

QString BreakableAnywhere(const QString& word) {
    QString out;
    out.reserve(word.size() * 2);
    for (const QChar c : word) {
        if (!out.isEmpty() && !c.isLowSurrogate()) out += kZeroWidthSpace;
        out += c;
    }
    return out;
}

// Words wider than the label (long paths, say) may break between any two
// characters, so they wrap like the rest of the text.
QString WithLongWordsBreakable(const QFontMetrics& metrics, const QString& text, int maxWidth) {
    QString out;
    QString word;
    const auto flush = [&] {
        out += metrics.horizontalAdvance(word) > maxWidth ? BreakableAnywhere(word) : word;
        word.clear();
    };
    for (const QChar c : text) {
        if (c.isSpace()) {
            flush();
            out += c;
        } else {
            word += c;
        }
    }
    flush();
    return out;
}

}  // namespace

void SetPlainLabelText(QLabel& label, const QString& text, int maxWidth) {
    label.setTextFormat(Qt::PlainText);
    const QFontMetrics metrics = label.fontMetrics();
    const bool wraps = WidestLine(metrics, text) > maxWidth;
    label.setText(wraps ? WithLongWordsBreakable(metrics, text, maxWidth) : text);
    label.setWordWrap(wraps);
    // A wrapping label is as narrow as it may be; hold it at the readable width.
    label.setMinimumWidth(wraps ? maxWidth : 0);
}

}  // namespace qtdialogs
