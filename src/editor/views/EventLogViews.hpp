#pragma once
// The log panel under the rule list: what the plug-in received (`inLog`) and sent
// (`outLog`). `InOutLogger` starts collapsed to one line with the newest entry of each
// log (`CollapesedLogger`, so spelled); expanded (`OpenedLogger`) it lists both logs
// newest first (`EntryList`, one `Entry` per record) beside a button that collapses it
// and one that clears both logs.
//
// The views are generic over the log container (the model's ring buffers, or plain lists
// of records in previews and tests) and take the space the caller leaves them:
//
//   InOutLogger(model.inLogBinding(), model.outLogBinding(), height);
//
// Editor's thread, inside a frame.

#include "editor/logic/LogLine.hpp"
#include "editor/views/ViewHelpers.hpp"
#include "platform/ui/Context.hpp"
#include "platform/ui/Drawing.hpp"
#include "platform/ui/Images.hpp"
#include "platform/ui/ScrollView.hpp"
#include "toolkit/Binding.hpp"
#include "toolkit/HighlightStyle.hpp"
#include "toolkit/LogContainer.hpp"
#include "toolkit/Palette.hpp"

#include <algorithm>
#include <string>

namespace tessivane::editor {

// The collapsed panel's height: one line.
float collapsedLoggerHeight();

// The identity of the panel's state; one panel per ID scope.
inline ImGuiID loggerId() {
    return ImGui::GetID("##InOutLogger");
}
// Whether the panel of this ID scope is collapsed, without drawing it (for the layout
// of the views above it, which are drawn first).
bool loggerCollapsed();

// A row with the text at its leading edge.
void Entry(const std::string& text);

// The entries of one log, newest at the top, in a scroll view of `size`. Only the rows
// in sight are built.
template <toolkit::LogContainer C> void EntryList(const toolkit::Binding<C>& entries, ImVec2 size) {
    ImGui::PushID("EntryList");
    ImGui::PushID(platform::ui::nextViewId("EntryList"));
    if (platform::ui::beginScrollView("##entries", size, true)) {
        entries.read([&](const C& log) {
            const std::int64_t count = toolkit::logCount(log);
            ImGuiListClipper clipper;
            clipper.Begin(static_cast<int>(count), ImGui::GetTextLineHeightWithSpacing());
            while (clipper.Step()) {
                for (int row = clipper.DisplayStart; row < clipper.DisplayEnd; ++row) {
                    const std::int64_t index = count - 1 - row; // newest first
                    ImGui::PushID(static_cast<int>(index));
                    Entry(logLine(log[index]));
                    ImGui::PopID();
                }
            }
            return 0;
        });
    }
    platform::ui::endScrollView();
    ImGui::PopID();
    ImGui::PopID();
}

namespace detail {
// Text of the newest entry, or empty text for an empty log.
template <toolkit::LogContainer C> std::string newestLine(const toolkit::Binding<C>& log) {
    return log.read([](const C& c) {
        std::int64_t n = toolkit::logCount(c);
        return n == 0 ? std::string() : logLine(c[n - 1]);
    });
}

// An image of the catalogue with the hover highlight of `color`; true when tapped.
bool tappableIcon(const char* name, toolkit::MyRGB color);

// Empties a log through its binding.
template <toolkit::LogContainer C> void clearLog(const toolkit::Binding<C>& log) {
    log.update([](C& c) { c.clear(); });
}
} // namespace detail

template <toolkit::LogContainer C>
void CollapesedLogger(const toolkit::Binding<C>& inLog, const toolkit::Binding<C>& outLog,
                      const toolkit::Binding<bool>& collapsed) {
    const toolkit::Palette palette = toolkit::palette();
    const ImU32 color = palette.borders.color();
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    const float icon = platform::ui::imageNaturalSize("icon-arrow-up").x;
    // Two rows that share the width left of the icon, each a heading, a line and a space.
    const float half = std::max(0.0f, (ImGui::GetContentRegionAvail().x - icon - 2 * spacing) / 2);
    auto logRow = [&](std::string_view heading, const std::string& line) {
        const float start = ImGui::GetCursorScreenPos().x;
        ImRect h = textLine(heading, color);
        ImGui::SameLine();
        textLine(line, color, std::max(1.0f, half - (h.GetWidth() + spacing)));
        ImGui::SameLine(0, 0);
        ImGui::Dummy(ImVec2(std::max(0.0f, start + half - ImGui::GetCursorScreenPos().x), 1));
        ImGui::SameLine();
    };
    logRow("In:", detail::newestLine(inLog));
    logRow("Out:", detail::newestLine(outLog));
    if (detail::tappableIcon("icon-arrow-up", palette.borders)) collapsed.set(false);
}

template <toolkit::LogContainer C>
void OpenedLogger(const toolkit::Binding<C>& inLog, const toolkit::Binding<C>& outLog,
                  const toolkit::Binding<bool>& collapsed, float height) {
    const toolkit::Palette palette = toolkit::palette();
    const ImU32 color = palette.secondaryText.color();
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    const float icon = platform::ui::imageNaturalSize("icon-arrow-down").x;
    const float headings = platform::ui::textSize("In:").x + platform::ui::textSize("Out:").x;
    const float listWidth =
        std::max(20.0f, (ImGui::GetContentRegionAvail().x - headings - icon - 4 * spacing) / 2);
    height = std::max(height, collapsedLoggerHeight());
    const ImVec2 top = ImGui::GetCursorScreenPos();
    platform::ui::withForegroundColor(color, [&] {
        textLine("In:", color);
        ImGui::SameLine();
        EntryList(inLog, ImVec2(listWidth, height));
        ImGui::SameLine();
        textLine("Out:", color);
        ImGui::SameLine();
        EntryList(outLog, ImVec2(listWidth, height));
        ImGui::SameLine();

        // The column of the two buttons: collapse at the top, clear at the bottom.
        const float x = ImGui::GetCursorScreenPos().x;
        ImGui::BeginGroup();
        ImGui::SetCursorScreenPos(ImVec2(x, top.y));
        if (detail::tappableIcon("icon-arrow-down", palette.secondaryText))
            collapsed.set(!collapsed.get());
        ImGui::SetCursorScreenPos(
            ImVec2(x, top.y + height - platform::ui::imageNaturalSize("icon-clear").y));
        if (detail::tappableIcon("icon-clear", palette.secondaryText)) {
            detail::clearLog(inLog);
            detail::clearLog(outLog);
        }
        ImGui::EndGroup();
    });
}

// The panel. `height` is the space for the expanded lists; collapsed it takes one line.
template <toolkit::LogContainer C>
void InOutLogger(const toolkit::Binding<C>& inLog, const toolkit::Binding<C>& outLog,
                 float height) {
    ImGuiID id = loggerId();
    platform::ui::Context* context = platform::ui::Context::current();
    context->viewState<bool>(id, true); // collapsed, at first
    // The state is found again at each use: a tap may write it while the frame goes on.
    toolkit::Binding<bool> collapsed(
        [context, id] { return context->viewState<bool>(id, true); },
        [context, id](bool v) { context->viewState<bool>(id, true) = v; });
    ImGui::PushID(static_cast<int>(id));
    ImGui::BeginGroup();
    if (collapsed.get())
        CollapesedLogger(inLog, outLog, collapsed);
    else
        OpenedLogger(inLog, outLog, collapsed, height);
    ImGui::EndGroup();
    ImGui::PopID();
}

} // namespace tessivane::editor
