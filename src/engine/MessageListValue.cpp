/*
 * Builds owned message lists. fromMessages packs byte vectors end to end with their end offsets
 * and passes them to fromList. fromList keeps the list inline when appendInline accepts every
 * message, and otherwise copies it into one shared store.
 */
#include "engine/MessageListValue.hpp"

#include <algorithm>

namespace tessivane::engine {

MessageListValue MessageListValue::fromList(MessageList list) {
    MessageListValue value;
    bool fits = true;
    for (MessageBytes m : list) {
        if (!value.appendInline(m)) {
            fits = false;
            break;
        }
    }
    // A partly filled inline value is thrown away; the shared copy starts again from the first
    // message.
    if (fits) return value;

    auto store = std::make_shared<Store>();
    for (MessageBytes m : list) {
        store->bytes.insert(store->bytes.end(), m.begin(), m.end());
        store->ends.push_back(static_cast<std::uint32_t>(store->bytes.size()));
    }
    MessageListValue shared;
    shared.shared_ = std::move(store);
    return shared;
}

MessageListValue MessageListValue::fromMessages(const std::vector<std::vector<Byte>>& messages) {
    std::vector<Byte> bytes;
    std::vector<std::uint32_t> ends;
    for (const auto& m : messages) {
        bytes.insert(bytes.end(), m.begin(), m.end());
        ends.push_back(static_cast<std::uint32_t>(bytes.size()));
    }
    return fromList(MessageList(bytes.data(), ends.data(), ends.size()));
}

bool MessageListValue::appendInline(MessageBytes message) noexcept {
    if (shared_ || inlineCount_ == inlineMessageCapacity) return false;
    std::uint32_t used = inlineCount_ == 0 ? 0 : inlineEnds_[inlineCount_ - 1];
    // Example: after one 3-byte message, used is 3. A second 3-byte message fits (6), but a 4-byte
    // one does not (7 > 6) and leaves the list unchanged.
    if (used + message.size() > inlineByteCapacity) return false;
    std::copy(message.begin(), message.end(), inlineBytes_.begin() + used);
    // Ends are running offsets, so message i spans inlineEnds_[i-1] to inlineEnds_[i].
    inlineEnds_[inlineCount_] = used + static_cast<std::uint32_t>(message.size());
    ++inlineCount_;
    return true;
}

} // namespace tessivane::engine
