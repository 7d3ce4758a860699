#pragma once
// The engine's UTF-8 strings as Qt's strings and back.
#include <QString>
#include <string>

namespace qtdialogs {

inline QString ToQString(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string ToStdString(const QString& text) {
    return text.toUtf8().toStdString();
}

}  // namespace qtdialogs
