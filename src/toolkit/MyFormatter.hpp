#pragma once
// A two-way conversion between a value and the text that a text input shows for it.
// Every formatted text input takes one. A formatter is a small, copyable value; all
// formatters of the editor are stateless, so all instances of one type are equal.
//
//   struct F {
//       using T = ...;                       // the edited value's type
//       std::string format(const T&) const;  // the text shown for a value
//       T parse(std::string_view) const;     // never fails: unreadable text gives a
//   };                                       // value of the formatter's own choosing
//
// Texts are UTF-8.

#include <concepts>
#include <string>
#include <string_view>

namespace tessivane::toolkit {

template <class F>
concept MyFormatter = std::copyable<F> && std::equality_comparable<F> &&
    requires(const F& f, const typename F::T& value, std::string_view text) {
    { f.format(value) } -> std::convertible_to<std::string>;
    { f.parse(text) } -> std::same_as<typename F::T>;
};

} // namespace tessivane::toolkit
