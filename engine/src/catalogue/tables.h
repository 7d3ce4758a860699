#pragma once
// The catalogue's constant arrays, shared by its source files only.
#include "engine/catalogue.h"

namespace catalogue_data {

inline constexpr unsigned kCommandCount = 281;
inline constexpr unsigned kCategoryCount = 24;
inline constexpr unsigned kParamKindCount = 144;
inline constexpr unsigned kMathFunctionCount = 36;

// Shorthands for writing descriptors in the tables.
constexpr OV_PARAMDESC K(unsigned kind) {
    return kind;
}
constexpr OV_PARAMDESC Aid(unsigned code) {
    return code << kParamAidShift;
}
inline constexpr std::uint32_t kTestable = kCommandTestable;
inline constexpr std::uint32_t kKeyword = kCommandKeyword;

extern const OV_COMMAND kCommands[kCommandCount];
extern const OV_CATEGORY kCategories[kCategoryCount];
extern const OV_PARAMKIND kParamKinds[kParamKindCount];
extern const OV_MATHFUNCTION kMathFunctions[kMathFunctionCount];

}  // namespace catalogue_data
