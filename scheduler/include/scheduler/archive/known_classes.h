#pragma once
// The classes a schedule archive may name. Reading creates objects only of
// these; any other name makes the read fail.
#include <string_view>

#include "scheduler/archive/object.h"

const CRuntimeClass* FindKnownClass(std::string_view name);
