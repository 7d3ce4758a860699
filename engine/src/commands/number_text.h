#pragma once
// Numbers as the arithmetic and conversion commands read and write them.
// Every reader says when the text does not fit, so no command computes with
// a silently clipped value.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// _atoi64 without overflow: leading blanks, a sign, the leading digits (no
// digits reads as 0, "12abc" as 12). nullopt when the digits do not fit in
// a signed 64-bit number.
std::optional<std::int64_t> ReadWholeNumber(std::string_view text);

// atof: leading blanks, then the longest prefix that is a decimal number;
// anything else reads as 0. Infinity, NaN and hexadecimal floating text are
// not numbers here (they read as 0); nullopt when the value overflows.
std::optional<double> ReadDecimalNumber(std::string_view text);

// A finite value in the engine's decimal mask. A mask that is not one
// floating-point conversion (with its flags, width and precision, and any
// plain text around it) is replaced by "%.2f" so that no mask can make
// printf read what is not there.
std::string FormatWithDecimalMask(double value);
// The mask FixDecimals(n) sets: n below 0 counts as 0, above 20 as 20.
std::string DecimalMaskFor(long long decimals);

// An unsigned 64-bit number written in `base` (2, 8, 10 or 16): optional
// blanks around it, digits only (either case for hexadecimal). nullopt for
// an empty value, a sign, a digit outside the base or more than 64 bits.
std::optional<std::uint64_t> ReadUnsignedInBase(std::string_view text, unsigned base);
// Upper-case digits, no prefix, "0" for zero.
std::string WriteUnsignedInBase(std::uint64_t value, unsigned base);
