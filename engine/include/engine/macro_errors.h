/*
 * Fixed numeric codes for the errors a macro line can end with, numbered one apart and without
 * gaps from 100 to 123, with the first and last named so that code can test whether a value falls
 * in that range.
 */
#pragma once
// The codes of the errors a macro line can end with. Each has its text in
// CMacro::GetErrorText; handlers return them through CommandContext::Fail.
#include <cstdint>

// Each code is one more than the one before it; a new code added after the last one leaves the
// others unchanged, and kLastMacroError must then name it.
inline constexpr std::uint32_t kMacroErrorFileNotFound = 100;
inline constexpr std::uint32_t kMacroErrorInfiniteLoop = 101;
inline constexpr std::uint32_t kMacroErrorInvalidCommand = 102;
inline constexpr std::uint32_t kMacroErrorLabelNotFound = 103;
inline constexpr std::uint32_t kMacroErrorReturnWithoutGoSub = 104;
// This is also the load error given for a macro file larger than kMaxMacroBytes.
inline constexpr std::uint32_t kMacroErrorFile = 105;
inline constexpr std::uint32_t kMacroErrorClipboard = 106;
inline constexpr std::uint32_t kMacroErrorPrivilege = 107;
inline constexpr std::uint32_t kMacroErrorUnknownDefinition = 108;
inline constexpr std::uint32_t kMacroErrorBadDateFormat = 109;
inline constexpr std::uint32_t kMacroErrorDivideByZero = 110;
inline constexpr std::uint32_t kMacroErrorUnknownWindow = 111;
inline constexpr std::uint32_t kMacroErrorNotEnoughParameters = 112;
inline constexpr std::uint32_t kMacroErrorTooManyParameters = 113;
inline constexpr std::uint32_t kMacroErrorBadDriveLetter = 114;
inline constexpr std::uint32_t kMacroErrorGoSubsTooDeep = 115;
inline constexpr std::uint32_t kMacroErrorUnsupported = 116;
inline constexpr std::uint32_t kMacroErrorWhileWithoutEnd = 117;
inline constexpr std::uint32_t kMacroErrorWhileTooDeep = 118;
inline constexpr std::uint32_t kMacroErrorNotAllowedHere = 119;
inline constexpr std::uint32_t kMacroErrorTooManyIfs = 120;
inline constexpr std::uint32_t kMacroErrorIfWithoutEnd = 121;
inline constexpr std::uint32_t kMacroErrorIllegalParameter = 122;
inline constexpr std::uint32_t kMacroErrorIllegalIndirectVariable = 123;

// Both bounds are inclusive: c is a macro error when kFirstMacroError <= c <= kLastMacroError,
// which makes 24 codes (123 - 100 + 1).
inline constexpr std::uint32_t kFirstMacroError = kMacroErrorFileNotFound;
inline constexpr std::uint32_t kLastMacroError = kMacroErrorIllegalIndirectVariable;
