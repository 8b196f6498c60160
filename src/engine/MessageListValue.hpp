#pragma once
// An owned message list that copies without allocating, so that tables, generators and
// the delayed-message heap can hand lists around on the render path.
//
// Small lists (every channel-message output: at most two messages of at most three
// bytes) live inline. Anything larger (system exclusive) is built once, when rules are
// set, into an immutable store shared by reference count; copying it on the render
// thread costs an atomic increment, not an allocation.

#include "engine/MessageList.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace tessivane::engine {

class MessageListValue {
  public:
    static constexpr std::size_t inlineMessageCapacity = 2;
    static constexpr std::size_t inlineByteCapacity = 6;

    MessageListValue() = default; // the empty list

    // Inline when the messages fit, else one shared store. The shared case allocates:
    // build such lists off the render path (when rules are set).
    static MessageListValue fromMessages(const std::vector<std::vector<Byte>>& messages);
    static MessageListValue fromList(MessageList list);

    // Appends one message to an inline list; false (and no change) when it would not fit
    // or the list is a shared one. Never allocates.
    bool appendInline(MessageBytes message) noexcept;

    // Valid while this value lives and is not changed.
    MessageList view() const noexcept {
        if (shared_)
            return MessageList(shared_->bytes.data(), shared_->ends.data(), shared_->ends.size());
        return MessageList(inlineBytes_.data(), inlineEnds_.data(), inlineCount_);
    }
    bool isInline() const noexcept { return !shared_; }
    // The shared store, or null for an inline list; lets an owner keep the store alive
    // so that its last reference is never dropped on the render thread.
    std::shared_ptr<const void> sharedStorage() const noexcept { return shared_; }

    friend bool operator==(const MessageListValue& a, const MessageListValue& b) {
        return a.view() == b.view();
    }

  private:
    struct Store {
        std::vector<Byte> bytes;
        std::vector<std::uint32_t> ends;
    };

    std::array<Byte, inlineByteCapacity> inlineBytes_{};
    std::array<std::uint32_t, inlineMessageCapacity> inlineEnds_{};
    std::uint8_t inlineCount_ = 0;
    std::shared_ptr<const Store> shared_;
};

} // namespace tessivane::engine
