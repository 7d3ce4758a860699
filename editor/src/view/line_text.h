#pragma once
// Macro lines are bytes; the view shows them as UTF-8 when they are valid
// UTF-8, else as Latin-1, so that any byte reads as some character.
#include <QString>
#include <string>
#include <string_view>

QString DecodeLine(std::string_view bytes);
// A line a person typed or pasted, as bytes (UTF-8).
std::string EncodeLine(const QString& text);
