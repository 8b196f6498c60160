#pragma once
// Failures that arise outside the views (a project whose rules cannot be read, an
// exception caught where the host calls the editor) and that the user is to see in the
// editor's "Error" alert. The root view puts its inbox into the environment; the view
// that owns the alert takes the next message whenever it shows none, so several
// failures are shown one after the other, each once.
//
// Thread: the editor's thread.

#include "platform/ui/Environment.hpp"

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <string>

namespace tessivane::platform::ui {

class ErrorInbox {
  public:
    // A failure repeating every frame must not grow the inbox: a message equal to one
    // still waiting is dropped, and only the newest few are kept.
    static constexpr std::size_t capacity = 8;

    void post(std::string message) {
        for (const auto& waiting : messages_)
            if (waiting == message) return;
        if (messages_.size() == capacity) messages_.pop_front();
        messages_.push_back(std::move(message));
    }
    std::optional<std::string> take() {
        if (messages_.empty()) return std::nullopt;
        std::string message = std::move(messages_.front());
        messages_.pop_front();
        return message;
    }
    bool empty() const { return messages_.empty(); }

  private:
    std::deque<std::string> messages_;
};

struct ErrorInboxKey {
    using Value = std::shared_ptr<ErrorInbox>;
    static Value defaultValue() { return nullptr; }
};

} // namespace tessivane::platform::ui
