/*
 * Keeps each category's shown or hidden state as an integer setting in the profile, keyed by the
 * decimal category id, and holds the fixed list of advanced categories.
 */
#include "browser/category_visibility.h"

#include <algorithm>
#include <array>
#include <string>

#include "common/profile.h"

namespace {

constexpr const char* kCategoriesSection = "Categories";

constexpr std::array<std::uint32_t, 11> kAdvancedCategories = {504, 514, 506, 515, 516, 517,
                                                               510, 520, 513, 522, 523};

}  // namespace

bool IsCategoryHidden(std::uint32_t categoryId) {
    // Any nonzero stored value counts as hidden; a missing key reads as 0, which means shown. For
    // example, category 504 is stored under the key "504".
    return GetProfileInt(kCategoriesSection, std::to_string(categoryId), 0) != 0;
}

bool SetCategoryHidden(std::uint32_t categoryId, bool hidden) {
    return WriteProfileInt(kCategoriesSection, std::to_string(categoryId), hidden ? 1 : 0);
}

std::span<const std::uint32_t> AdvancedCategoryIds() {
    return kAdvancedCategories;
}

bool IsAdvancedCategory(std::uint32_t categoryId) {
    // A linear search of the fixed list, so the order of its ids does not matter.
    return std::ranges::find(kAdvancedCategories, categoryId) != kAdvancedCategories.end();
}
