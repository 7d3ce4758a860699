/*
 * Reads and writes the editor's settings through the profile functions. The five line colours go
 * into one process-wide EditorColors, the view font is stored as a comma-separated LogFont and
 * converted to and from QFont, and the window placement is stored as ten comma-separated numbers.
 * Parsing is lenient for the font, where missing or empty fields keep earlier values, and strict
 * for the placement, where any bad field rejects the whole value.
 */
#include "app/editor_settings.h"

#include <QFontInfo>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "common/profile.h"

namespace {

constexpr const char* kSystem = "System";
constexpr const char* kViewFontKey = "ViewFont";
constexpr int kPlacementFields = 10;
constexpr long kBoldWeight = 700;
constexpr long kNormalWeight = 400;
// Red sits in the low byte and blue in the third, so 0x008000 is green 128 and 0x0000FF is red
// 255.
constexpr int kRedShift = 0, kGreenShift = 8, kBlueShift = 16;
constexpr ColorRef kChannel = 0xFF;

// Holds the EditorColors defaults until LoadEditorColors first runs.
EditorColors g_colors;

// Splits at commas as strtok does: empty fields between commas vanish.
std::vector<std::string> Fields(const std::string& text) {
    // Example: "a,,b," gives {"a", "b"}, so an empty field shifts every later field down a place.
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(text);
    while (std::getline(in, field, ','))
        if (!field.empty()) fields.push_back(field);
    return fields;
}

ColorRef ReadColor(const char* key, ColorRef fallback) {
    return static_cast<ColorRef>(GetProfileInt(kSystem, key, static_cast<int>(fallback)));
}

// A whole decimal number and nothing else.
bool ParseWhole(const std::string& text, long long& value) {
    // strtoll skips leading spaces; the end must have moved and must reach the text's end, so
    // "12x" and "" fail. Out-of-range text clamps to the long long limits, which the range check
    // in ParseWindowPlacement then rejects.
    char* end = nullptr;
    value = std::strtoll(text.c_str(), &end, 10);
    return end != text.c_str() && *end == '\0';
}

}  // namespace

QColor ToQColor(ColorRef value) {
    return QColor(static_cast<int>((value >> kRedShift) & kChannel),
                  static_cast<int>((value >> kGreenShift) & kChannel),
                  static_cast<int>((value >> kBlueShift) & kChannel));
}

void LoadEditorColors() {
    const EditorColors defaults;
    g_colors.command = ReadColor("ColorCommand", defaults.command);
    g_colors.comment = ReadColor("ColorComment", defaults.comment);
    g_colors.label = ReadColor("ColorLabel", defaults.label);
    g_colors.syntax = ReadColor("ColorSyntax", defaults.syntax);
    g_colors.blocks = ReadColor("ColorBlocks", defaults.blocks);
}

const EditorColors& GetEditorColors() {
    return g_colors;
}

void ParseLogFont(const std::string& text, LogFont& font) {
    // Fields go in order to the five longs, then the eight ints, then the face name; a non-number
    // reads as 0 through atol or atoi.
    const std::vector<std::string> fields = Fields(text);
    long* const longs[] = {&font.height, &font.width, &font.escapement, &font.orientation,
                           &font.weight};
    int* const ints[] = {&font.italic,  &font.underline,     &font.strikeOut,
                         &font.charSet, &font.outPrecision,  &font.clipPrecision,
                         &font.quality, &font.pitchAndFamily};
    std::size_t index = 0;
    for (long* member : longs)
        if (index < fields.size()) *member = std::atol(fields[index++].c_str());
    for (int* member : ints)
        if (index < fields.size()) *member = std::atoi(fields[index++].c_str());
    if (index < fields.size()) font.faceName = fields[index].substr(0, kFaceNameMax);
    font.escapement = 0;
    font.orientation = 0;
}

std::string FormatLogFont(const LogFont& font) {
    char text[256];
    // Escapement and orientation are written as 0. A default LogFont formats to exactly
    // kDefaultViewFont, so parsing and formatting round-trip it.
    std::snprintf(text, sizeof text, "%ld,%ld,%d,%d,%ld,%d,%d,%d,%d,%d,%d,%d,%d,%s", font.height,
                  font.width, 0, 0, font.weight, font.italic, font.underline, font.strikeOut,
                  font.charSet, font.outPrecision, font.clipPrecision, font.quality,
                  font.pitchAndFamily, font.faceName.substr(0, kFaceNameMax).c_str());
    return text;
}

QFont ToQFont(const LogFont& font) {
    QFont result(QString::fromStdString(font.faceName));
    // Negative: the character height in pixels; positive: the cell height,
    // which is near enough the same for a list of macro lines.
    const long pixels = font.height < 0 ? -font.height : font.height;
    // A height of 0 leaves the QFont's own default size.
    if (pixels > 0) result.setPixelSize(static_cast<int>(pixels));
    // Only weights of 700 and up count as bold, so 600 is drawn normal.
    result.setBold(font.weight >= kBoldWeight);
    result.setItalic(font.italic != 0);
    result.setUnderline(font.underline != 0);
    result.setStrikeOut(font.strikeOut != 0);
    result.setStyleHint(QFont::SansSerif);
    return result;
}

LogFont FromQFont(const QFont& font) {
    LogFont result;
    const QFontInfo info(font);
    // QFontInfo gives the pixel size of the font actually matched, so 13 pixels is stored as -13;
    // fields not set here keep the LogFont defaults.
    result.height = -static_cast<long>(info.pixelSize());
    result.weight = font.bold() ? kBoldWeight : kNormalWeight;
    result.italic = font.italic() ? 1 : 0;
    result.underline = font.underline() ? 1 : 0;
    result.strikeOut = font.strikeOut() ? 1 : 0;
    result.faceName = font.family().toStdString().substr(0, kFaceNameMax);
    return result;
}

QFont LoadViewFont() {
    LogFont font;
    // With no stored value, the default text is parsed; missing fields keep LogFont's defaults
    // either way.
    ParseLogFont(GetProfileString(kSystem, kViewFontKey, kDefaultViewFont), font);
    return ToQFont(font);
}

void SaveViewFont(const QFont& font) {
    WriteProfileString(kSystem, kViewFontKey, FormatLogFont(FromQFont(font)));
}

std::optional<WindowPlacement> ParseWindowPlacement(const std::string& text) {
    // Unlike Fields, this split keeps empty parts between commas, which ParseWhole then rejects
    // instead of shifting later values.
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, ',')) parts.push_back(part);
    if (parts.size() != kPlacementFields) return std::nullopt;
    long long values[kPlacementFields];
    // Each part must be a whole number from INT32_MIN to UINT32_MAX, which covers what both the
    // signed and the unsigned fields can hold.
    for (std::size_t i = 0; i < parts.size(); ++i)
        if (!ParseWhole(parts[i], values[i]) || values[i] < INT32_MIN || values[i] > UINT32_MAX)
            return std::nullopt;
    WindowPlacement placement;
    placement.flags = static_cast<unsigned>(values[0]);
    placement.showCommand = static_cast<unsigned>(values[1]);
    placement.minPosition = {static_cast<int>(values[2]), static_cast<int>(values[3])};
    placement.maxPosition = {static_cast<int>(values[4]), static_cast<int>(values[5])};
    placement.left = static_cast<int>(values[6]);
    placement.top = static_cast<int>(values[7]);
    placement.right = static_cast<int>(values[8]);
    placement.bottom = static_cast<int>(values[9]);
    // Example: "0,1,-1,-1,-1,-1,10,20,810,620" gives an 800 by 600 rectangle at 10,20; swapping 10
    // and 810 is rejected.
    if (placement.right <= placement.left || placement.bottom <= placement.top) return std::nullopt;
    return placement;
}

std::string FormatWindowPlacement(const WindowPlacement& placement) {
    char text[160];
    std::snprintf(text, sizeof text, "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", placement.flags,
                  placement.showCommand, placement.minPosition[0], placement.minPosition[1],
                  placement.maxPosition[0], placement.maxPosition[1], placement.left, placement.top,
                  placement.right, placement.bottom);
    return text;
}
