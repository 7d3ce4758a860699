#pragma once
// Labels that show a macro's text: never read as markup, one line while it
// fits, wrapped at a readable width once it does not.
#include <QString>

class QLabel;

namespace qtdialogs {

// Widest a label grows before its text wraps.
inline constexpr int kMaxLabelWidth = 520;

void SetPlainLabelText(QLabel& label, const QString& text, int maxWidth = kMaxLabelWidth);

}  // namespace qtdialogs
