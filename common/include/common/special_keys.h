#pragma once
// The table of special keys of the keystroke language: what the editor's key
// picker lists and what braced key names in keystroke texts mean.
#include <cstdint>
#include <string_view>

struct SENDKEYINFO {
    const char* pszName;      // display name
    const char* pszTemplate;  // what the key picker inserts
    const char* pszKeyword;   // the name inside braces, matched ignoring case
    std::uint8_t nKeyCode;    // a Windows virtual-key code, or one of kKeyDelay..kKeyFormatDate
};

// The table's own codes for keywords that are not keys.
inline constexpr std::uint8_t kKeyDelay = 147;
inline constexpr std::uint8_t kKeyDate = 148;
inline constexpr std::uint8_t kKeyTime = 149;
inline constexpr std::uint8_t kKeyDay = 150;
inline constexpr std::uint8_t kKeyMonth = 151;
inline constexpr std::uint8_t kKeyYear = 152;
inline constexpr std::uint8_t kKeyHour = 153;
inline constexpr std::uint8_t kKeyMinute = 154;
inline constexpr std::uint8_t kKeySecond = 155;
inline constexpr std::uint8_t kKeyActivate = 156;
inline constexpr std::uint8_t kKeyFormatDate = 157;

// 76.
int GetSpecialSendKeysArraySize();
// Copies entry `index`; false for an index past the end or a null `out`.
bool GetSpecialSendKeysArrayElement(unsigned int index, SENDKEYINFO* out);

// The entry whose keyword equals `name` ignoring case; null when none does.
const SENDKEYINFO* FindSpecialKey(std::string_view name);
