// Temporary until the view's external-editor starter lands.
#include "app/external_editor.h"

bool StartExternalEditor(const std::string&, std::string* error) {
    if (error) *error = "no external editor yet";
    return false;
}
