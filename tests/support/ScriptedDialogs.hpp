#pragma once
// File panels that answer from a script, for driving the editor's import and export
// headless: put them into the environment under FileDialogsKey, then pick, fail or cancel.

#include "platform/ui/FileDialogs.hpp"

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessivane::testsupport {

using platform::ui::FileDialogRequest;
using platform::ui::FileDialogResult;

// Each answers after one poll without an answer (as a real panel is still open for a
// while).
struct ScriptedDialogs : platform::ui::FileDialogs {
    std::deque<FileDialogResult> answers;
    std::vector<FileDialogRequest> requests;

    struct Panel : platform::ui::FileDialog {
        FileDialogResult answer;
        int polls = 0;
        std::optional<FileDialogResult> poll() override {
            if (polls++ == 0) return std::nullopt;
            return answer;
        }
    };

    std::unique_ptr<platform::ui::FileDialog> present(const FileDialogRequest& request) override {
        requests.push_back(request);
        auto panel = std::make_unique<Panel>();
        if (!answers.empty()) {
            panel->answer = answers.front();
            answers.pop_front();
        }
        return panel;
    }

    void pick(std::string path) {
        FileDialogResult r;
        r.kind = FileDialogResult::Kind::picked;
        r.path = std::move(path);
        answers.push_back(r);
    }
    void fail(std::string error) {
        FileDialogResult r;
        r.kind = FileDialogResult::Kind::failed;
        r.error = std::move(error);
        answers.push_back(r);
    }
    void cancel() { answers.push_back(FileDialogResult{}); }
};

} // namespace tessivane::testsupport
