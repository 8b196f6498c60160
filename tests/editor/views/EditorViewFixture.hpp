#pragma once
// The whole editor driven headless: an editor model, the root view with recording
// callbacks, scripted file panels and a recording web-address opener in its
// environment, and helpers that find the views by their words.

#include "editor/views/TessivaneView.hpp"
#include "platform/ui/FileDialogs.hpp"
#include "support/HeadlessFixture.hpp"
#include "support/ScriptedDialogs.hpp"
#include "support/TapAppeared.hpp"
#include "support/ui/Headless.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace tessivane::editor::testing {

using platform::ui::FileDialogRequest;
using platform::ui::FileDialogResult;

using testsupport::ScriptedDialogs;

struct EditorFixture : testsupport::HeadlessFixture {
    EditorFixture() : HeadlessFixture(ImVec2(900, 600)) {}

    TessivaneModel model;
    std::vector<std::vector<model::Rule>> rulesSent;
    std::vector<model::RuleOutputVariantsV2> messagesSent;
    std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
    std::vector<std::string> urlsOpened;
    std::optional<std::string> openURLError;
    std::unique_ptr<TessivaneView> view;
    HeaderStatus header;

    void SetUp() override {
        view = std::make_unique<TessivaneView>(
            model, [this](const std::vector<model::Rule>& r) { rulesSent.push_back(r); },
            [this](const model::RuleOutputVariantsV2& m) { messagesSent.push_back(m); });
        ui.setView([this] {
            platform::ui::OpenURLAction opener = [this](const std::string& url) {
                urlsOpened.push_back(url);
                return platform::ui::finishedURLOpening(openURLError);
            };
            platform::ui::withEnvironment<platform::ui::FileDialogsKey>(dialogs, [&] {
                platform::ui::withEnvironment<platform::ui::OpenURLKey>(opener,
                                                                        [&] { view->draw(); });
            });
            header = headerStatus();
        });
        ui.settle();
    }

    size_t count(const std::string& label) const {
        return ui.context().elementsNamed(label).size();
    }

    void tap(const std::string& label, int occurrence = 0) {
        auto all = ui.context().elementsNamed(label);
        ASSERT_LT(static_cast<size_t>(occurrence), all.size()) << label;
        ui.click(all[static_cast<size_t>(occurrence)]->rect.GetCenter());
        waitForImport();
    }
    // Frames go on while an imported file is read on its own thread, as the host's
    // idle calls would; this waits (a bounded time) for the read to be done.
    void waitForImport() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (header.importing && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ui.step();
        }
        ui.settle();
    }
    // Taps the last element with this label: the row of an open list, drawn after the views.
    void tapLast(const std::string& label) {
        auto all = ui.context().elementsNamed(label);
        ASSERT_FALSE(all.empty()) << label;
        ui.click(all.back()->rect.GetCenter());
    }
    // Taps `opener`, then the element labelled `option` that the tap brought up (a row of
    // the list that opened, wherever it was drawn).
    void openAndChoose(ImVec2 opener, const std::string& option) {
        const std::vector<platform::ui::ElementRecord> before = elements();
        ui.click(opener);
        if (!testsupport::tapAppeared(ui, before, option)) ADD_FAILURE() << "no new " << option;
    }
    // Opens the picker after a caption and chooses an entry of its list.
    void choose(const std::string& caption, const std::string& option, int occurrence = 0) {
        const auto* value = valueAfter(caption, occurrence);
        ASSERT_TRUE(value) << caption;
        openAndChoose(value->rect.GetCenter(), option);
    }
    // Adds a rule through "Add new".
    void addNew(const std::string& option) {
        ASSERT_TRUE(shown("Add new"));
        openAndChoose(ui.center("Add new"), option);
    }
    // The labels offered by the picker after a caption, then closes it.
    bool offers(const std::string& caption, const std::string& option, int occurrence = 0) {
        const auto* value = valueAfter(caption, occurrence);
        if (!value) return false;
        const size_t before = count(option);
        ui.click(value->rect.GetCenter());
        const bool offered = count(option) > before;
        ui.key(platform::ui::Key::escape);
        ui.click(ImVec2(890, 590)); // outside: closes the list
        return offered;
    }

    void setRules(std::vector<RuleEntry> entries) {
        RuleList list;
        for (auto& e : entries)
            list.push_back(RuleEntryIdentifiable::make(std::move(e)));
        model.setRules(std::move(list));
        ui.settle();
    }
    const RuleEntry& entry(size_t i) const { return model.rules().at(i).rule; }
};

} // namespace tessivane::editor::testing
