#pragma once
// Where a variable's value lives, kept by the token that names it: a line
// that runs again and again looks its variables up once, until the stores
// change in a way that can move or hide a value (cleared, a built-in
// defined). Values themselves may change freely: the token points at them.
#include <cstdint>
#include <string>

#include "engine/macro_line.h"

// Counts the changes that invalidate kept values; starts at 1.
extern std::uint64_t g_variableStoreGeneration;

// COVEngine::FindVariable of the token's (upper-cased) name, kept in the
// token. A name not found is not kept: the next line may create it.
const std::string* FindVariableAndKeep(const ParsedLine::Token& token);

inline const std::string* FindVariableKept(const ParsedLine::Token& token) {
    if (token.keptGeneration == g_variableStoreGeneration) return token.keptValue;
    return FindVariableAndKeep(token);
}
