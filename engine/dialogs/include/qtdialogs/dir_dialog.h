#pragma once
// The directory and file choosers (the toolkit's file dialog).
#include <string>

class CDirDialog {
  public:
    // Titled "Select Directory", starting at `start`. kIdOk with the
    // directory in `chosen`, or kIdCancel.
    int DoBrowse(const std::string& start, std::string& chosen);
    // An open-file dialog in `directory` showing "Special Files (<mask>)".
    // kIdOk with the full path in `chosen`, or kIdCancel.
    int DoChooseFile(const std::string& directory, const std::string& mask, std::string& chosen);
};
