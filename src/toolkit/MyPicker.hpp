#pragma once
// A popup picker: an optional caption ("Ch:") in the secondary colour, then the label of
// the current value, underlined, with a small arrow, in the primary colour (brighter
// while hovered). A tap opens a popover below it with a scrollable list of all options
// (at most 300 points high, scrolled so the selected option is centred); a tap on an
// option sets the selection and closes the list; a click outside closes it too.
//
//   inputColor(palette().channelInput, [&] {
//       MyPicker<int>("Ch", channelOptions, Binding<int>::of(rule.channel));
//   });
//
// A selection that is not among the options shows three spaces. Editor's thread.

#include "toolkit/Binding.hpp"
#include "toolkit/OptionList.hpp"

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tessivane::toolkit {

inline constexpr float pickerListMaxHeight = 300;
inline constexpr float pickerSpacing = 2;
inline constexpr float pickerArrowScale = 0.7f;
inline constexpr float pickerRowPadding = 5;
inline constexpr const char* pickerMissingLabel = "   ";

// The drawing of a picker, independent of the value type: options by their labels,
// which of them are selected, and the label shown for the current value. Returns the
// position of the option tapped in this frame, or -1.
int MyPickerImpl(const std::optional<std::string>& label,
                 const std::vector<const std::string*>& optionLabels,
                 const std::vector<char>& selected, const std::string& valueLabel);

template <class T>
void MyPicker(const std::optional<std::string>& label, const OptionList<T>& description,
              const Binding<T>& selection) {
    T current = selection.get();
    std::vector<const std::string*> labels;
    std::vector<char> selected;
    labels.reserve(description.size());
    selected.reserve(description.size());
    // The label of a value is that of its first occurrence (the index of the value).
    const std::string* valueLabel = nullptr;
    for (const auto& option : description) {
        labels.push_back(&option.label);
        bool isSelected = option.value == current;
        selected.push_back(isSelected);
        if (isSelected && !valueLabel) valueLabel = &option.label;
    }
    static const std::string missing = pickerMissingLabel;
    int chosen = MyPickerImpl(label, labels, selected, valueLabel ? *valueLabel : missing);
    if (chosen >= 0) selection.set(description[static_cast<size_t>(chosen)].value);
}

} // namespace tessivane::toolkit
