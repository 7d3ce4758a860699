/*
 * Moves OptionsValues between the struct and the "System" settings section, key by key. Loading
 * starts from a default-constructed struct, so any key that is absent takes the struct's own
 * initializer; saving writes every field and reports whether all writes succeeded. Key names must
 * match between the two functions, though their order does not matter.
 */
#include "options/options_values.h"

#include "common/profile.h"

namespace {

constexpr const char* kSystem = "System";

bool ReadFlag(const char* key, bool fallback) {
    // Flags are stored as 1 or 0; any non-zero value reads as true.
    return GetProfileInt(kSystem, key, fallback ? 1 : 0) != 0;
}

ColorRef ReadColor(const char* key, ColorRef fallback) {
    // Colours round-trip through int, the type the profile reads and writes.
    return static_cast<ColorRef>(GetProfileInt(kSystem, key, static_cast<int>(fallback)));
}

bool WriteInt(const char* key, int value) {
    return WriteProfileInt(kSystem, key, value);
}

bool WriteFlag(const char* key, bool value) {
    return WriteInt(key, value ? 1 : 0);
}

bool WriteColor(const char* key, ColorRef value) {
    return WriteInt(key, static_cast<int>(value));
}

bool WriteString(const char* key, const std::string& value) {
    return WriteProfileString(kSystem, key, value);
}

}  // namespace

OptionsValues LoadOptionsValues() {
    // d supplies the fallbacks, so the defaults live only in the struct's initializers.
    const OptionsValues d;
    OptionsValues v;
    v.keyDelay = GetProfileInt(kSystem, "KeyDelay", d.keyDelay);
    v.stepDelay = GetProfileInt(kSystem, "StepDelay", d.stepDelay);
    v.resetValues = ReadFlag("ResetValues", d.resetValues);
    v.resetTrace = ReadFlag("ResetTrace", d.resetTrace);
    v.colors.command = ReadColor("ColorCommand", d.colors.command);
    v.colors.comment = ReadColor("ColorComment", d.colors.comment);
    v.colors.label = ReadColor("ColorLabel", d.colors.label);
    v.colors.syntax = ReadColor("ColorSyntax", d.colors.syntax);
    v.colors.blocks = ReadColor("ColorBlocks", d.colors.blocks);
    // With no "Editor" key, for example, the result is "Notepad.exe" from the struct.
    v.editor = GetProfileString(kSystem, "Editor", d.editor);
    v.errorLogEnabled = ReadFlag("ErrorLogEnabled", d.errorLogEnabled);
    v.errorLog = GetProfileString(kSystem, "ErrorLog", d.errorLog);
    v.eventLog = GetProfileString(kSystem, "EventLog", d.eventLog);
    v.traceLog = GetProfileString(kSystem, "TraceLog", d.traceLog);
    v.printLineNumbers = ReadFlag("PrintLineNumbers", d.printLineNumbers);
    v.showSplashScreen = ReadFlag("ShowSplashScreen", d.showSplashScreen);
    return v;
}

bool SaveOptionsValues(const OptionsValues& v) {
    // &= does not short-circuit, so after one failed write the rest are still attempted and the
    // result stays false.
    bool stored = true;
    stored &= WriteString("EventLog", v.eventLog);
    stored &= WriteString("ErrorLog", v.errorLog);
    stored &= WriteString("TraceLog", v.traceLog);
    stored &= WriteFlag("ErrorLogEnabled", v.errorLogEnabled);
    stored &= WriteFlag("PrintLineNumbers", v.printLineNumbers);
    stored &= WriteFlag("ShowSplashScreen", v.showSplashScreen);
    stored &= WriteInt("KeyDelay", v.keyDelay);
    stored &= WriteInt("StepDelay", v.stepDelay);
    stored &= WriteFlag("ResetValues", v.resetValues);
    stored &= WriteFlag("ResetTrace", v.resetTrace);
    stored &= WriteString("Editor", v.editor);
    stored &= WriteColor("ColorCommand", v.colors.command);
    stored &= WriteColor("ColorComment", v.colors.comment);
    stored &= WriteColor("ColorLabel", v.colors.label);
    stored &= WriteColor("ColorSyntax", v.colors.syntax);
    stored &= WriteColor("ColorBlocks", v.colors.blocks);
    return stored;
}
