#pragma once
// Opens a file in the program that "System"/"Editor" names, started with the
// file's path as its one argument (no shell, so no quoting to get wrong).
#include <string>

inline constexpr const char* kEditorSettingName = "System/Editor";

// False with `error` saying why (the setting is empty, names no program
// that can be run, or the program could not be started).
bool StartExternalEditor(const std::string& file, std::string* error);

// The program file a setting value names, found as the program commands find
// one (platform::SearchProgram); empty when there is none that can be run.
std::string FindEditorProgram(const std::string& setting);
