#pragma once
// Names the engine library and its version, for "ov --version" and logs.
#include <string>

std::string EngineDescription();
