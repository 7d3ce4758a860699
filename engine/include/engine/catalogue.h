#pragma once
// The command catalogue: the fixed vocabulary of the macro language.
//
// Constant tables of 281 commands, 24 categories, 144 parameter kinds and 36
// math functions, with plain linear lookups (the tables are small). Nothing
// here changes at run time, so any thread may read it without a lock.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One parameter descriptor, 32 bits:
//
//   31 30 29 28 27 26 25 24 23 ........ 16 15 ............. 0
//   0  0  sec 0 nest var unq opt  input aid      parameter kind
//
// kind 0 = no such parameter; the input aid picks the editor's browse button
// or pick list (0 = plain entry).
using OV_PARAMDESC = std::uint32_t;

inline constexpr OV_PARAMDESC kParamKindMask = 0xFFFFu;
inline constexpr int kParamAidShift = 16;
inline constexpr OV_PARAMDESC kParamAidMask = 0xFFu << kParamAidShift;
inline constexpr OV_PARAMDESC kParamOptional = 1u << 24;
inline constexpr OV_PARAMDESC kParamUnquoted = 1u << 25;
inline constexpr OV_PARAMDESC kParamResultVariable = 1u << 26;
inline constexpr OV_PARAMDESC kParamNestedCommand = 1u << 27;
inline constexpr OV_PARAMDESC kParamSecret = 1u << 29;

inline constexpr std::uint32_t ParamKind(OV_PARAMDESC d) {
    return d & kParamKindMask;
}
inline constexpr std::uint32_t ParamInputAid(OV_PARAMDESC d) {
    return (d & kParamAidMask) >> kParamAidShift;
}

// Command flags.
inline constexpr std::uint32_t kCommandTestable = 1u << 0;
inline constexpr std::uint32_t kCommandKeyword = 1u << 1;

// A command's image when it shows its category's picture.
inline constexpr std::uint32_t kCategoryImage = 999;

struct OV_COMMAND {
    const char* name;
    std::int32_t id;
    std::uint32_t helpStringId;
    std::uint32_t helpFileIndex;
    std::uint32_t flags;
    std::uint32_t categoryId;
    std::uint32_t image;
    OV_PARAMDESC params[4];

    // n counts from 1; any n outside 1..4 answers 0.
    int IsRequired(int n) const;
    int IsSupported(int n) const;
    int IsKeyword() const { return (flags & kCommandKeyword) ? 1 : 0; }
    int IsTestable() const { return (flags & kCommandTestable) ? 1 : 0; }
    // A keyword without parameters is written bare, without "()".
    int ShedBraces() const;
    // "Select icon (Optional):"; empty for n outside 1..4 or an unused slot.
    std::string DescribeParam(int n) const;
    // "AddList(Value,[Add options (Default = Always)])".
    std::string DescribeSignature() const;
    // The descriptor of parameter n (1..4), 0 for any other n.
    OV_PARAMDESC Param(int n) const { return (n >= 1 && n <= 4) ? params[n - 1] : 0; }
};

struct OV_CATEGORY {
    std::uint32_t id;
    const char* name;
    std::uint32_t image;
    std::uint32_t descriptionStringId;
    std::uint32_t helpFileIndex;
};

struct OV_PARAMKIND {
    std::uint32_t kind;
    const char* name;
};

struct OV_MATHFUNCTION {
    std::string_view name;
    const char* pattern;
    const char* description;
};

// Commands.
unsigned GetCommandCount();
// No bounds check: the caller keeps index below GetCommandCount().
const OV_COMMAND* GetCommandByIndex(unsigned index);
const OV_COMMAND* GetCommandById(int id);
// Case-insensitive (ASCII) whole-name match; null when none.
const OV_COMMAND* GetCommandByName(std::string_view name);
// The record's image, or its category's when the record says 999.
std::uint32_t GetImageForCommand(unsigned index);

// Categories.
unsigned GetCategoryCount();
const OV_CATEGORY* GetCategoryByIndex(unsigned index);
const OV_CATEGORY* GetCategoryById(std::uint32_t id);
// The description text of a category's string id (empty when unknown).
const char* GetCategoryDescription(std::uint32_t descriptionStringId);

// Parameter kinds: 144 rows, row n is kind n; unknown numbers give row 0.
unsigned GetParamKindCount();
const OV_PARAMKIND* GetParamKind(std::uint32_t kind);

// Id ranges.
int IsCommandId(int id);
int IsCategoryId(int id);
int IsLogicBlockId(int id);
int IsWizardId(int id);

// Predicates.
int IsObsolete(int id);
int IsDialupNetworkingCommand(int id);
int IsDatabaseCommand(int id);
int IsSystemConstant(std::string_view name);
int IsCommand(OV_PARAMDESC descriptor);

// Math functions of MathExpression.
unsigned GetMathFunctionCount();
const OV_MATHFUNCTION* GetMathFunctionByIndex(unsigned index);
const OV_MATHFUNCTION* GetMathFunctionByName(std::string_view name);

// The parser's lookup (see the table order above): the index of the command
// named `name`, or -1. Walks the table in order and stops early once the
// name's first character, as written, sorts before a record's initial.
int FindCommandIndex(std::string_view name);
