#pragma once
// Hover feedback: the colour pair of a highlight (`HighlightStyle`) and the two
// modifiers that apply it to the foreground or the background of the views inside.
//
//   toolkit::highlight(HighlightStyle(palette().borders), [&] { platform::ui::Image("icon-more");
//   });
//
// Everything here runs on the editor's thread, inside a frame.

#include "platform/ui/Context.hpp"
#include "platform/ui/Drawing.hpp"
#include "toolkit/MyRGB.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tessivane::toolkit {

struct HighlightStyle {
    MyRGB colorDefault;
    MyRGB colorHover;

    // Brightening form: each channel min(channel, 215) + 40.
    explicit HighlightStyle(MyRGB rgb) : colorDefault(rgb), colorHover(brighten(rgb)) {}
    // Scaling form: each channel trunc(channel × factor) in single precision, at most 255.
    HighlightStyle(MyRGB rgb, float factor) : colorDefault(rgb), colorHover(scale(rgb, factor)) {}

    MyRGB color(bool hover) const { return hover ? colorHover : colorDefault; }

    static MyRGB brighten(MyRGB c) {
        auto up = [](std::uint8_t v) {
            return static_cast<std::uint8_t>(std::min<int>(v, 215) + 40);
        };
        return MyRGB{up(c.r), up(c.g), up(c.b)};
    }
    static MyRGB scale(MyRGB c, float factor) {
        auto mul = [factor](std::uint8_t v) {
            float product = static_cast<float>(v) * factor;
            return static_cast<std::uint8_t>(std::clamp(std::trunc(product), 0.0f, 255.0f));
        };
        return MyRGB{mul(c.r), mul(c.g), mul(c.b)};
    }
};

namespace detail {
struct HoverState {
    ImRect rect;
    bool hover = false;
};
} // namespace detail

// Foreground colour of the content: colorHover while the pointer is over it, else
// colorDefault. The content's frame is the one it had in the last frame.
struct HighlightViewModifier {
    HighlightStyle style;

    template <class F> void body(F&& content) const {
        auto& state = platform::ui::viewState<detail::HoverState>(
            platform::ui::nextViewId("HighlightViewModifier"));
        state.hover = platform::ui::pointerOver(state.rect);
        platform::ui::withForegroundColor(style.color(state.hover).color(), [&] {
            ImGui::BeginGroup();
            std::forward<F>(content)();
            ImGui::EndGroup();
        });
        state.rect = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    }
};

// A background behind the content, filled with colorHover while the pointer is over
// it, else colorDefault.
struct HighlightBackgroundViewModifier {
    HighlightStyle style;

    template <class F> void body(F&& content) const {
        auto& state = platform::ui::viewState<detail::HoverState>(
            platform::ui::nextViewId("HighlightBackgroundViewModifier"));
        state.hover = platform::ui::pointerOver(state.rect);
        ImDrawList* list = ImGui::GetWindowDrawList();
        ImDrawListSplitter splitter;
        splitter.Split(list, 2);
        splitter.SetCurrentChannel(list, 1);
        ImGui::BeginGroup();
        std::forward<F>(content)();
        ImGui::EndGroup();
        state.rect = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
        splitter.SetCurrentChannel(list, 0);
        list->AddRectFilled(state.rect.Min, state.rect.Max, style.color(state.hover).color());
        splitter.Merge(list);
    }
};

template <class F> void highlight(const HighlightStyle& style, F&& content) {
    HighlightViewModifier{style}.body(std::forward<F>(content));
}

template <class F> void highlightBackground(const HighlightStyle& style, F&& content) {
    HighlightBackgroundViewModifier{style}.body(std::forward<F>(content));
}

} // namespace tessivane::toolkit
