#include "editor/views/TessivaneView.hpp"

#include "editor/views/ViewHelpers.hpp"
#include "platform/ui/Context.hpp"
#include "platform/ui/Spacing.hpp"

#include <algorithm>
#include <optional>
#include <utility>

namespace tessivane::editor {

namespace ui = platform::ui;

namespace {

// Around the root's content.
constexpr float rootPadding = ui::defaultPadding;

// The list last handed to onRulesChanged, or the one shown first, and the revision of
// the list it was compared with last (a list that offers revisions is compared only
// after a write), and whether the header imported rules since.
struct RulesWatch {
    std::optional<RuleList> last;
    std::optional<std::uint64_t> revision;
    bool imported = false;
};

} // namespace

namespace detail {

void tessivaneViewBody(const toolkit::Binding<RuleList>& rules, const RulesChanged& onRulesChanged,
                       const SendMessage& onInstantMessageClick,
                       const std::function<void(float)>& logger,
                       const RulesChanged& onRulesImported) {
    const toolkit::Palette palette = toolkit::palette();
    ui::Context* context = ui::Context::current();
    const ImGuiID watchId = ImGui::GetID("##rulesWatch");
    RulesWatch& watch = context->viewState<RulesWatch>(watchId);
    if (!watch.last) { // the first list shown is never sent
        watch.last = rules.get();
        watch.revision = rules.revision();
    }

    // The space the host gives the editor: the whole window.
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const ImVec2 size = ImGui::GetContentRegionAvail();
    toolkit::withBackgroundColor(palette.background, [&] {
        toolkit::withSizeCategory([&] {
            toolkit::withClickOverlay([&] {
                ImGui::GetWindowDrawList()->AddRectFilled(origin, origin + size,
                                                          palette.background.color());
                const ImVec2 contentMin = origin + ImVec2(rootPadding, rootPadding);
                const ImVec2 contentMax = origin + size - ImVec2(rootPadding, rootPadding);
                ImGui::SetCursorScreenPos(contentMin);
                WidthLimit limit(contentMax.x);
                ImGui::BeginGroup();
                const float spacing = ImGui::GetStyle().ItemSpacing.y;

                ui::withEnvironment<RulesImportedKey>(
                    [context, watchId] { context->viewState<RulesWatch>(watchId).imported = true; },
                    [&] { Header(rules); });

                // The list and the opened log panel share what is left; the collapsed panel
                // takes one line.
                const float dividerHeight = 1;
                const float left = std::max(0.0f, contentMax.y - ImGui::GetCursorScreenPos().y -
                                                      2 * spacing - dividerHeight);
                const float loggerHeight = loggerCollapsed()
                                               ? collapsedLoggerHeight()
                                               : std::max(collapsedLoggerHeight(), left / 2);
                const float rulesHeight = std::max(1.0f, left - loggerHeight);
                Rules(rules, onInstantMessageClick, rulesHeight);

                const float y = ImGui::GetCursorScreenPos().y;
                divider(ImVec2(contentMin.x, y + 0.5f), ImVec2(contentMax.x, y + 0.5f),
                        palette.borders.color());
                ImGui::Dummy(ImVec2(contentMax.x - contentMin.x, dividerHeight));

                logger(loggerHeight);
                ImGui::EndGroup();
                // The overlay counts taps anywhere in the editor, empty parts included.
                ImGui::SetCursorScreenPos(origin);
                ImGui::Dummy(size);
            });
        });
    });

    // The change watch, after the views have made this frame's edits. Only a change of
    // content is sent: a write of an equal list is not.
    // An import is handed on even when it changed nothing.
    RulesWatch& seen = context->viewState<RulesWatch>(watchId);
    const bool imported = std::exchange(seen.imported, false);
    const std::optional<std::uint64_t> revision = rules.revision();
    if (!imported && revision && revision == seen.revision) return;
    seen.revision = revision;
    const bool changed = rules.read([&](const RuleList& list) { return !(list == *seen.last); });
    if (changed || imported) {
        RuleList current = rules.get();
        std::vector<model::Rule> converted = toRules(current);
        seen.last = std::move(current);
        const RulesChanged& send = imported && onRulesImported ? onRulesImported : onRulesChanged;
        if (send) send(converted);
    }
}

} // namespace detail

} // namespace tessivane::editor
