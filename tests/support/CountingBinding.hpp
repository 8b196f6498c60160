#pragma once
// A binding to one variable that counts the writes made through it, for tests that check
// a view writes exactly once, or not at all. Unlike Binding::of it offers nothing to peek
// at: reads copy, as they do from a value computed on each read.

#include "toolkit/Binding.hpp"

#include <utility>

namespace tessivane::testsupport {

template <class T> toolkit::Binding<T> countingBinding(T& variable, int& writes) {
    return toolkit::Binding<T>([&variable] { return variable; },
                               [&variable, &writes](T v) {
                                   variable = std::move(v);
                                   ++writes;
                               });
}

} // namespace tessivane::testsupport
