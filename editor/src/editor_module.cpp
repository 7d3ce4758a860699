// The one symbol `ov` looks up after loading the editor library.
#include "app/orvdl_app.h"
#include "editor_entry.h"

extern "C" __attribute__((visibility("default"))) int VeskRunEditor(const EditorStart* start) {
    return COrvdlApp::Run(*start);
}
