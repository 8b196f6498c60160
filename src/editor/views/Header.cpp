#include "editor/views/Header.hpp"

#include "editor/logic/UIText.hpp"
#include "editor/views/EditorSettings.hpp"
#include "editor/views/RulesDocument.hpp"
#include "editor/views/ViewHelpers.hpp"
#include "platform/ui/Alert.hpp"
#include "platform/ui/ChildProcess.hpp"
#include "platform/ui/Drawing.hpp"
#include "platform/ui/ErrorInbox.hpp"
#include "platform/ui/FileDialogs.hpp"
#include "platform/ui/Images.hpp"
#include "toolkit/HighlightStyle.hpp"
#include "toolkit/MyIconButton.hpp"
#include "toolkit/MySizeCategory.hpp"
#include "toolkit/Palette.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>

namespace tessivane::editor {

namespace ui = platform::ui;

namespace {

constexpr float titleGroupTrailingPadding = 5;
constexpr float buttonPadding = 5;
constexpr float linkLeadingPadding = 5;
constexpr float logoScale = 0.1f;
constexpr float versionBaselineOffset = 6;

struct HeaderState {
    // An open panel; null while closed. Shared, because view state is copyable.
    std::shared_ptr<ui::FileDialog> importer;
    std::shared_ptr<ui::FileDialog> exporter;
    // The link's opener, watched until it ends; null when none.
    std::shared_ptr<ui::URLOpening> opening;
    double openingSince = 0;
    // The picked file being read and decoded off the editor's thread; null when none.
    std::shared_ptr<RulesFileReader> reading;
    std::optional<std::string> alertErrorMessage;
};

ImGuiID headerId() {
    return ImGui::GetID("##Header");
}

// Whether the panel answered with a file; a cancelled panel does nothing, a failed one
// shows its error in the alert.
bool pickedFile(const ui::FileDialogResult& result, HeaderState& state) {
    switch (result.kind) {
    case ui::FileDialogResult::Kind::cancelled:
        return false;
    case ui::FileDialogResult::Kind::failed:
        state.alertErrorMessage = result.error;
        return false;
    case ui::FileDialogResult::Kind::picked:
        break;
    }
    return true;
}

// Header.importRules, first half: the importer's answer starts reading the file. The
// read and the decode run off the editor's thread, so that frames keep coming.
void importRules(const ui::FileDialogResult& result, HeaderState& state) {
    if (!pickedFile(result, state)) return;
    state.reading = std::make_shared<RulesFileReader>(result.path);
}

// Header.importRules, second half, once the file is read: the rules replace the list at
// once, or the alert says why not.
void pollReading(const toolkit::Binding<RuleList>& rules, HeaderState& state) {
    if (!state.reading) return;
    std::optional<ReadOutcome> read = state.reading->poll();
    if (!read) {
        ui::setNeedsDisplay(); // keep polling while the file is read
        return;
    }
    state.reading.reset();
    ImportOutcome outcome = importedRules(std::move(*read));
    if (outcome.rules) {
        rules.set(std::move(*outcome.rules));
        if (const auto imported = ui::environment<RulesImportedKey>()) imported();
    } else
        state.alertErrorMessage = outcome.error.value_or("The rules could not be imported.");
}

// Header.exportCompleted, with the document written from the current rules.
void exportRules(const ui::FileDialogResult& result, const toolkit::Binding<RuleList>& rules,
                 HeaderState& state) {
    if (!pickedFile(result, state)) return;
    std::optional<std::string> error = rules.read(
        [&](const RuleList& list) { return exportRulesFile(list, exportPath(result.path)); });
    if (error) state.alertErrorMessage = std::move(error);
}

// Polls an open panel; hands its answer on once and closes it.
template <class Handle> void pollPanel(std::shared_ptr<ui::FileDialog>& panel, Handle&& handle) {
    if (!panel) return;
    std::optional<ui::FileDialogResult> result = panel->poll();
    if (!result) {
        ui::setNeedsDisplay(); // keep polling while the user answers
        return;
    }
    panel.reset();
    handle(*result);
}

// The link's opener: its failure shows in the alert. Frames are asked for while a failure
// may still come (an opener fails within moments); after that it is looked at in the
// frames drawn anyway, since an opener that waits for the browser may run for hours.
void pollOpening(HeaderState& state) {
    if (!state.opening) return;
    constexpr double watchSeconds = 10;
    const ui::URLOpening::State opened = state.opening->poll();
    if (!opened.finished) {
        if (ImGui::GetTime() - state.openingSince < watchSeconds) ui::setNeedsDisplay();
        return;
    }
    state.opening.reset();
    if (opened.error) state.alertErrorMessage = opened.error;
}

// A view's vertical placement in a row of `rowHeight` whose top is `top`.
void centreIn(float top, float rowHeight, float height) {
    ImGui::SetCursorScreenPos(
        ImVec2(ImGui::GetCursorScreenPos().x, top + (rowHeight - height) / 2));
}

} // namespace

std::string versionText(std::string_view shortVersion) {
    if (shortVersion.empty()) return {};
    return "v" + std::string(shortVersion.substr(0, shortVersion.find('.')));
}

std::string docsURLOfBundle(std::string_view bundlePath) {
    std::string path(bundlePath);
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    path += "/README.md";
    // Only unreserved bytes and the slashes stay as they are.
    std::string url = "file://";
    for (const unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            url += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            url += escaped;
        }
    }
    return url;
}

void Header(const toolkit::Binding<RuleList>& rules) {
    Header(rules, settings::shortVersionString, ui::environment<DocsURLKey>());
}

void Header(const toolkit::Binding<RuleList>& rules, std::string_view shortVersion,
            std::string_view docsURL) {
    const toolkit::Palette palette = toolkit::palette();
    const bool showLogo = toolkit::sizeCategory() != toolkit::MySizeCategory::small;
    ui::Context* context = ui::Context::current();
    const ImGuiID id = headerId();
    context->viewState<HeaderState>(id);
    auto state = [context, id]() -> HeaderState& { return context->viewState<HeaderState>(id); };
    ui::reapOrphans();

    ImFont* titleFont = font(ui::TextStyle::headline, ui::FontWeight::regular);
    ImFont* versionFont = font(ui::TextStyle::subheadline);
    ImFont* linkFont = font(ui::TextStyle::headline, ui::FontWeight::light);
    const ImVec2 logoSize = ui::imageNaturalSize("maker-logo") * logoScale;
    const float buttonHeight =
        std::max(toolkit::iconButtonMinimumHeight, ui::imageNaturalSize(UIText::iconImport).y);
    const float rowHeight = std::max(
        {showLogo ? logoSize.y : 0.0f, titleFont->FontSize, linkFont->FontSize, buttonHeight});
    const ImVec2 top = ImGui::GetCursorScreenPos();
    const float right = top.x + ImGui::GetContentRegionAvail().x;
    const float spacing = ImGui::GetStyle().ItemSpacing.x;

    ImGui::BeginGroup();
    // The title group, in the secondary text colour.
    ui::withForegroundColor(palette.secondaryText.color(), [&] {
        if (showLogo) {
            centreIn(top.y, rowHeight, logoSize.y);
            ui::Image("maker-logo", logoScale);
            ImGui::SameLine();
        }
        centreIn(top.y, rowHeight, titleFont->FontSize);
        const float titleTop = ImGui::GetCursorScreenPos().y;
        ui::withFont(titleFont, [&] { textLine(UIText::title, palette.secondaryText.color()); });
        const std::string version = versionText(shortVersion);
        if (!version.empty()) {
            ImGui::SameLine();
            // Raised by 6 points from the title's baseline.
            const float baseline = titleTop + titleFont->Ascent;
            ImGui::SetCursorScreenPos(
                ImVec2(ImGui::GetCursorScreenPos().x,
                       baseline - versionBaselineOffset - versionFont->Ascent));
            ui::withFont(versionFont, [&] { textLine(version, palette.secondaryText.color()); });
        }
    });
    ImGui::SameLine(0, titleGroupTrailingPadding + spacing + buttonPadding);

    toolkit::inputColor(palette.borders, [&] {
        centreIn(top.y, rowHeight, buttonHeight);
        toolkit::MyIconButton(std::string(UIText::iconImport), [&] {
            if (!state().importer && !state().reading)
                state().importer =
                    ui::fileDialogs()->present({ui::FileDialogRequest::Mode::open, "Import rules",
                                                "", "JSON files", "*.json"});
        });
        ImGui::SameLine(0, buttonPadding + spacing + buttonPadding);
        centreIn(top.y, rowHeight, buttonHeight);
        toolkit::MyIconButton(std::string(UIText::iconExport), [&] {
            if (!state().exporter)
                state().exporter = ui::fileDialogs()->present(
                    {ui::FileDialogRequest::Mode::save, "Export rules",
                     std::string(defaultExportName) + std::string(ruleFileExtension), "JSON files",
                     "*.json"});
        });
    });

    // The link at the trailing edge, after the flexible space.
    ui::withFont(linkFont, [&] {
        const float width = ui::textSize(UIText::docsLink).x;
        // Placed explicitly: an item on the buttons' line would take that line's height.
        const float x =
            std::max(ImGui::GetItemRectMax().x + spacing + linkLeadingPadding, right - width);
        ImGui::SetCursorScreenPos(ImVec2(x, top.y + (rowHeight - linkFont->FontSize) / 2));
        toolkit::highlight(toolkit::HighlightStyle(palette.secondaryText), [&] {
            ImRect frame = textLine(UIText::docsLink, ui::foregroundColor());
            if (onTap("docsLink", frame)) {
                state().opening = ui::openURL()(std::string(docsURL));
                state().openingSince = ImGui::GetTime();
            }
        });
    });
    ImGui::EndGroup();

    pollPanel(state().importer, [&](const ui::FileDialogResult& r) { importRules(r, state()); });
    pollReading(rules, state());
    pollOpening(state());
    pollPanel(state().exporter,
              [&](const ui::FileDialogResult& r) { exportRules(r, rules, state()); });

    // A failure reported from outside the views waits until no alert is showing.
    if (!state().alertErrorMessage) {
        if (const auto inbox = ui::environment<ui::ErrorInboxKey>())
            state().alertErrorMessage = inbox->take();
    }
    const std::optional<std::string>& message = state().alertErrorMessage;
    ui::Alert("##errorAlert", message.has_value(), std::string(UIText::errorTitle),
              message.value_or(""), "OK", [&] { state().alertErrorMessage.reset(); });
}

HeaderStatus headerStatus() {
    HeaderStatus status;
    if (HeaderState* state = ui::Context::current()->existingViewState<HeaderState>(headerId())) {
        status.importerOpen = state->importer != nullptr;
        status.exporterOpen = state->exporter != nullptr;
        status.importing = state->reading != nullptr;
        status.alertErrorMessage = state->alertErrorMessage;
    }
    return status;
}

} // namespace tessivane::editor
