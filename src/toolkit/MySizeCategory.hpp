#pragma once
// Four width classes of the editor's window, derived from the width offered to the
// wrapper at every frame and published in the environment (`sizeCategory`).
//
//   withSizeCategory([&] { if (sizeCategory() > MySizeCategory::small) logo(); ... });
//
// Editor's thread.

#include "platform/ui/Environment.hpp"

#include <compare>
#include <optional>
#include <utility>

namespace tessivane::toolkit {

enum class MySizeCategory : int { small = 1, medium = 2, large = 3, extraLarge = 4 };

inline constexpr double sizeCategorySmallLimit = 430;
inline constexpr double sizeCategoryMediumLimit = 750;
inline constexpr double sizeCategoryLargeLimit = 850;

constexpr int rawValue(MySizeCategory c) {
    return static_cast<int>(c);
}

// 1 to 4 give a case; any other number none.
constexpr std::optional<MySizeCategory> mySizeCategoryFromRawValue(int raw) {
    if (raw < 1 || raw > 4) return std::nullopt;
    return static_cast<MySizeCategory>(raw);
}

// The limits are strict: a width equal to a limit belongs to the larger class.
constexpr MySizeCategory sizeCategoryForWidth(double w) {
    if (w < sizeCategorySmallLimit) return MySizeCategory::small;
    if (w < sizeCategoryMediumLimit) return MySizeCategory::medium;
    if (w < sizeCategoryLargeLimit) return MySizeCategory::large;
    return MySizeCategory::extraLarge;
}

struct MySizeCategoryKey {
    using Value = MySizeCategory;
    static Value defaultValue() { return MySizeCategory::medium; }
};

inline MySizeCategory sizeCategory() {
    return platform::ui::environment<MySizeCategoryKey>();
}

// The wrapper: takes the space offered and draws the content in it with the class of
// its width. (The content is laid out from the top-left corner; the editor's root fills
// the space, where that is the same as centring it.)
double offeredWidth();

template <class F> void MySizeCategoryView(F&& content) {
    platform::ui::withEnvironment<MySizeCategoryKey>(sizeCategoryForWidth(offeredWidth()),
                                                     std::forward<F>(content));
}

template <class F> void withSizeCategory(F&& content) {
    MySizeCategoryView(std::forward<F>(content));
}

} // namespace tessivane::toolkit
