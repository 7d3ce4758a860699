#pragma once
// The editor's own settings (section "System" and "Settings"): the five
// line colours, the view font and the window placement, with the text forms
// they are stored in.
#include <QColor>
#include <QFont>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

// Colours are stored as 0x00BBGGRR.
using ColorRef = std::uint32_t;
QColor ToQColor(ColorRef value);

struct EditorColors {
    ColorRef command = 0x000000;
    ColorRef comment = 0x008000;
    ColorRef label = 0xFF0000;
    ColorRef syntax = 0x0000FF;
    ColorRef blocks = 0x00FFFF;
};

// Read when the main window is made and again after the options change;
// every view paints with the process's one set.
void LoadEditorColors();
const EditorColors& GetEditorColors();

// "ViewFont": the fourteen members of a font description, comma-separated:
// height, width, escapement, orientation, weight, italic, underline,
// strike-out, character set, output precision, clip precision, quality,
// pitch and family, face name. A negative height is the character height
// in pixels.
struct LogFont {
    long height = -11, width = 0, escapement = 0, orientation = 0, weight = 400;
    int italic = 0, underline = 0, strikeOut = 0, charSet = 0, outPrecision = 1;
    int clipPrecision = 2, quality = 1, pitchAndFamily = 34;
    std::string faceName = "MS Sans Serif";
};
inline constexpr std::size_t kFaceNameMax = 31;
inline constexpr const char* kDefaultViewFont = "-11,0,0,0,400,0,0,0,0,1,2,1,34,MS Sans Serif";

// Fields that are missing keep what `font` held; escapement and orientation
// are always 0; the face name is cut to 31 characters.
void ParseLogFont(const std::string& text, LogFont& font);
std::string FormatLogFont(const LogFont& font);
QFont ToQFont(const LogFont& font);
LogFont FromQFont(const QFont& font);
// The view font from "System"/"ViewFont", and writing it back.
QFont LoadViewFont();
void SaveViewFont(const QFont& font);

// "WindowPos": flags, show command, minimised x and y, maximised x and y,
// normal rectangle left, top, right, bottom.
struct WindowPlacement {
    unsigned flags = 0;
    unsigned showCommand = 1;
    std::array<int, 2> minPosition{-1, -1};
    std::array<int, 2> maxPosition{-1, -1};
    int left = 0, top = 0, right = 0, bottom = 0;
};
inline constexpr unsigned kRestoreToMaximized = 2;
inline constexpr unsigned kShowNormal = 1;
inline constexpr unsigned kShowMaximized = 3;
// Only a value with all ten fields (and a rectangle of positive size) is
// taken.
std::optional<WindowPlacement> ParseWindowPlacement(const std::string& text);
std::string FormatWindowPlacement(const WindowPlacement& placement);
