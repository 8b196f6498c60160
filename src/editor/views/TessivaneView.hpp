#pragma once
// The root of the editor. `TessivaneView` is made once with the editor model and the
// two callbacks of the view controller, and drawn once per frame inside a window of the
// platform layer:
//
//   TessivaneView view(model, [&](const std::vector<model::Rule>& rules) { ... },
//                      [&](const model::RuleOutputVariantsV2& message) { ... });
//   auto window = platform::ui::Window::create(options, [&] { view.draw(); }, &error);
//
// It fills the window with `TessivaneViewImpl`: the header, the rule list, a divider and
// the log panel, in the editor's dark palette, with the click overlay, the size category
// of the window's width and the controls' background colour set for everything inside.
// After every change of the rule list (an edit, an addition, a deletion, a duplicate, a
// move, an import, a reload by the view controller) it hands the whole list, converted
// to rules, to `onRulesChanged`; the list shown first is not sent. An import is handed
// on even when it leaves the list as it was (an empty rule file over no rules), to
// `onRulesImported` when given, else to `onRulesChanged`: it replaces whatever the
// engine had, a document it kept unread included.
//
// Editor's thread.

#include "editor/logic/RuleListActions.hpp"
#include "editor/logic/TessivaneModel.hpp"
#include "editor/views/EventLogViews.hpp"
#include "editor/views/Header.hpp"
#include "editor/views/RuleViews.hpp"
#include "model/Rule.hpp"
#include "platform/ui/ErrorInbox.hpp"
#include "toolkit/MyClickOverlay.hpp"
#include "toolkit/MySizeCategory.hpp"
#include "toolkit/Palette.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tessivane::editor {

using RulesChanged = std::function<void(const std::vector<model::Rule>&)>;

namespace detail {
// Draws the root's content (everything but the logs' type-dependent panel) and runs the
// change watch; `logger` draws the log panel in the height it is given.
void tessivaneViewBody(const toolkit::Binding<RuleList>& rules, const RulesChanged& onRulesChanged,
                       const SendMessage& onInstantMessageClick,
                       const std::function<void(float)>& logger,
                       const RulesChanged& onRulesImported);
} // namespace detail

// The body, generic over the logs' container.
template <toolkit::LogContainer C>
void TessivaneViewImpl(const toolkit::Binding<RuleList>& rules, const toolkit::Binding<C>& inLog,
                       const toolkit::Binding<C>& outLog, const RulesChanged& onRulesChanged,
                       const SendMessage& onInstantMessageClick,
                       const RulesChanged& onRulesImported = {}) {
    detail::tessivaneViewBody(
        rules, onRulesChanged, onInstantMessageClick,
        [&](float height) { InOutLogger(inLog, outLog, height); }, onRulesImported);
}

class TessivaneView {
  public:
    TessivaneView(TessivaneModel& model, RulesChanged onRulesChanged,
                  SendMessage onInstantMessageClick)
        : model_(model), onRulesChanged_(std::move(onRulesChanged)),
          onInstantMessageClick_(std::move(onInstantMessageClick)) {}

    // One frame, filling the current window.
    void draw() {
        platform::ui::withEnvironment<platform::ui::ErrorInboxKey>(errors_, [&] {
            auto body = [&] {
                TessivaneViewImpl(model_.rulesBinding(), model_.inLogBinding(),
                                  model_.outLogBinding(), onRulesChanged_, onInstantMessageClick_,
                                  onRulesImported_);
            };
            if (docsURL_)
                platform::ui::withEnvironment<DocsURLKey>(*docsURL_, body);
            else
                body();
        });
    }

    // Failures from outside the views, shown in the header's "Error" alert.
    platform::ui::ErrorInbox& errors() { return *errors_; }
    // Where an import goes, when not to onRulesChanged.
    void setOnRulesImported(RulesChanged onRulesImported) {
        onRulesImported_ = std::move(onRulesImported);
    }
    // The page the header's link opens, when not the build's default.
    void setDocsURL(std::optional<std::string> url) { docsURL_ = std::move(url); }

  private:
    std::optional<std::string> docsURL_;
    std::shared_ptr<platform::ui::ErrorInbox> errors_ =
        std::make_shared<platform::ui::ErrorInbox>();
    TessivaneModel& model_;
    RulesChanged onRulesChanged_;
    SendMessage onInstantMessageClick_;
    RulesChanged onRulesImported_;
};

} // namespace tessivane::editor
