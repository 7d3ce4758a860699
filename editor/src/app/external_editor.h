#pragma once
// Temporary until the view's external-editor starter lands.
#include <string>
bool StartExternalEditor(const std::string& file, std::string* error);
