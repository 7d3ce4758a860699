#pragma once
// Quoted-printable (RFC 2045) for text that 7-bit SMTP cannot carry as it
// is: bytes above 127, lines longer than the 998 characters SMTP allows.
#include <string>

// True when `text` (lines ended by CR LF) can go as 7bit: ASCII only, no
// line over 998 characters.
bool FitsSevenBit(const std::string& text);
// `text` (lines ended by CR LF) encoded, with soft line breaks keeping every
// line at 76 characters or fewer; the CR LF line ends are kept.
std::string EncodeQuotedPrintable(const std::string& text);
