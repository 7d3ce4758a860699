#pragma once
// Appending to text files and the common error log.
//
// Each call opens the file (creating it), appends with one write under an
// exclusive lock, and closes it again, so lines of concurrent writers never
// mix and nothing is lost when the program dies.
#include <ctime>
#include <string>

// Appends the text as it stands; true when the file was opened, written and
// closed.
bool Write(const std::string& path, const std::string& text);
// Appends the text and CR LF.
bool WriteLn(const std::string& path, const std::string& text);
// Appends one line: with `stamp`, "MM/DD/YY HH:MM:SS text" and CR LF in local
// time; without, the text and CR LF.
bool LogToFile(const std::string& path, const std::string& text, bool stamp);

// "MM/DD/YY HH:MM:SS" for the given moment, in local time.
std::string FormatLogStamp(std::time_t when);

// Appends a stamped line to the error log: the file named by "ErrorLog" in
// section "System" (default "error.log"), when "ErrorLogEnabled" there is not
// 0 (absent counts as on, as the editor writes it at its first start).
void LogError(const std::string& text);
// LogError of "text : <the system's text for errno>".
void LogLastError(const std::string& text);
