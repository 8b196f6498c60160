#pragma once
// A formatted text input: at rest the value's text (or the prompt when that is empty),
// underlined, in the primary colour, brighter while hovered; a tap turns it into a
// borderless text field with keyboard focus and, when there are presets, a popover
// listing them. Return commits the typed text (parsed by the formatter) and ends
// editing; a tap on a preset sets its value and ends editing; any other click in the
// editor (a change of `clicks`) ends editing too, and then the typed text is committed
// as well, so that nothing typed is lost. A click inside the field itself only moves
// the caret. Escape ends editing and commits nothing.
//
// Only text the user changed is committed: a field opened and left as it was writes
// nothing, so a value the formatter cannot show exactly ("From Trigger", a velocity of
// 200 from a file) stays as it was.
//
// The field is as wide as its text in the very frame a key is typed, so its start never
// scrolls out of sight, up to the width the surroundings offer (the rest of the row):
// there the field stops growing and scrolls, and at rest the text is cut at that width.
//
//   inputColor(palette().delayInput, [&] {
//       MyTextInput<DelayValueFormatter>("Delay", delayBinding, "ms", delayPresets,
//       DelayValueFormatter{});
//   });
//
// Editor's thread, inside a frame.

#include "platform/ui/Context.hpp"
#include "toolkit/Binding.hpp"
#include "toolkit/MyFormatter.hpp"
#include "toolkit/OptionList.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessivane::toolkit {

inline constexpr float textInputSpacing = 2;
inline constexpr float textInputPresetPadding = 2;

// The state of one input and its three actions.
struct MyTextInputState {
    bool editable = false;
    bool showOptions = false;
    bool focus = false;
    // Bookkeeping of this layer: the field's text, the click count it has seen, its frame.
    bool focusApplied = false;
    bool caretAtStart = false; // the field opens too narrow for its text: show its start
    // The field's text as ImGui holds it, in stand-ins for the characters beyond its 16
    // bits (platform/ui/StandInCharacters.hpp); `original` is the text shown when editing
    // began, in the same stand-ins: unchanged text is not committed.
    std::string text;
    std::string original;
    std::int64_t clicksSeen = 0;
    float fieldLeft = 0, fieldTop = 0, fieldRight = 0, fieldBottom = 0;

    void beginEditing(std::string formatted, std::int64_t clicks) {
        editable = true;
        showOptions = true;
        focus = true;
        focusApplied = false;
        original = formatted;
        text = std::move(formatted);
        clicksSeen = clicks;
    }
    void endEditing() {
        editable = false;
        focus = false;
    }
    bool changed() const { return text != original; }
};

// What happened in one frame, for the typed wrapper to apply to the value.
struct MyTextInputEvent {
    enum class Kind { none, commit, selectOption };
    Kind kind = Kind::none;
    std::string text; // commit: the typed text, every character as typed
    int option = -1;  // selectOption: the preset's position
};

// The text shown for the value, made when the value changes and measured once: a frame
// then costs the same for a value of a few bytes as for one of a megabyte.
struct MyTextInputFormatted {
    std::string text;
    float width = -1; // not measured yet
    float height = 0;
    const void* font = nullptr; // measured in this font and size
    float fontSize = 0;
};

template <class T, class F> struct MyTextInputFormattedValue {
    std::optional<T> value;
    std::optional<std::uint64_t> revision; // of the binding when `value` was last compared
    const void* source = nullptr;          // where the binding read it then
    std::optional<F> formatter;
    MyTextInputFormatted formatted;
};

MyTextInputEvent MyTextInputImpl(const std::optional<std::string>& label,
                                 MyTextInputFormatted& formatted, const std::string& prompt,
                                 const std::vector<const std::string*>& optionLabels);

template <MyFormatter F>
void MyTextInput(const std::optional<std::string>& label, const Binding<typename F::T>& value,
                 const std::string& prompt, const OptionList<typename F::T>& options,
                 const F& format) {
    std::vector<const std::string*> labels;
    labels.reserve(options.size());
    for (const auto& option : options)
        labels.push_back(&option.label);
    using T = typename F::T;
    auto& cache = platform::ui::viewState<MyTextInputFormattedValue<T, F>>(
        platform::ui::nextViewId("MyTextInput.formatted"));
    // The value is compared only after a write that may have changed it.
    // (A view drawn in this place for another value reads it elsewhere: that is compared.)
    const std::optional<std::uint64_t> revision = value.revision();
    const void* source = value.peek();
    const bool current =
        cache.value && cache.formatter == format &&
        ((revision && revision == cache.revision && source && source == cache.source) ||
         value.read([&](const T& v) { return v == *cache.value; }));
    cache.revision = revision;
    cache.source = source;
    if (!current) {
        T v = value.get();
        cache.formatted = {std::string(format.format(v))};
        cache.value = std::move(v);
        cache.formatter = format;
    }
    MyTextInputEvent event = MyTextInputImpl(label, cache.formatted, prompt, labels);
    switch (event.kind) {
    case MyTextInputEvent::Kind::commit:
        value.set(format.parse(event.text));
        break;
    case MyTextInputEvent::Kind::selectOption:
        value.set(options[static_cast<size_t>(event.option)].value);
        break;
    case MyTextInputEvent::Kind::none:
        break;
    }
}

} // namespace tessivane::toolkit
