#pragma once
// The suite's optional modules (the dialogs, the editor) are found the same
// way: beside the engine's library in a build tree, in its module directory
// once installed, else on the library path.
#include "platform/dynamic_library.h"

const platform::DynamicLibrary& EngineModule(const char* fileName);
