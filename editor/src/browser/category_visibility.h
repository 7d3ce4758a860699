#pragma once
// Which catalogue categories the command browser shows: section
// "Categories" of the settings, key = the category id in decimal, 1 =
// hidden, 0 or absent = shown.
#include <cstdint>
#include <span>

bool IsCategoryHidden(std::uint32_t categoryId);
// False when the setting could not be stored.
bool SetCategoryHidden(std::uint32_t categoryId, bool hidden);

// The categories "Hide Advanced" clears in the category manager.
std::span<const std::uint32_t> AdvancedCategoryIds();
bool IsAdvancedCategory(std::uint32_t categoryId);
