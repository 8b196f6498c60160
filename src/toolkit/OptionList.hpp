#pragma once
// The choices of a picker and the presets of a text input: an ordered list of values,
// each with the label shown for it (UTF-8). The values of one list are distinct.

#include <string>
#include <vector>

namespace tessivane::toolkit {

template <class T> struct Option {
    T value;
    std::string label;
    bool operator==(const Option&) const = default;
};

template <class T> using OptionList = std::vector<Option<T>>;

} // namespace tessivane::toolkit
