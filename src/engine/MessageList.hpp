#pragma once
// A message list as the send function sees it: a read-only view over MIDI messages,
// each a run of bytes, status byte first. The bytes of all messages lie end to end in
// one buffer; `ends` gives where each message stops. The view owns nothing and never
// allocates, so it can cross the render path freely; whoever builds it keeps the
// storage alive for the call.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <vector>

namespace tessivane::engine {

using Byte = std::uint8_t;
using MessageBytes = std::span<const Byte>;

class MessageList {
  public:
    class iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = MessageBytes;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = MessageBytes;

        iterator() = default;
        iterator(const MessageList* list, std::size_t index) : list_(list), index_(index) {}
        MessageBytes operator*() const { return (*list_)[index_]; }
        iterator& operator++() {
            ++index_;
            return *this;
        }
        iterator operator++(int) {
            iterator old = *this;
            ++index_;
            return old;
        }
        bool operator==(const iterator& other) const { return index_ == other.index_; }

      private:
        const MessageList* list_ = nullptr;
        std::size_t index_ = 0;
    };

    constexpr MessageList() = default;
    // `ends[i]` is the offset one past the last byte of message i; ends never decrease.
    constexpr MessageList(const Byte* bytes, const std::uint32_t* ends, std::size_t count)
        : bytes_(bytes), ends_(ends), count_(count) {}

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    MessageBytes operator[](std::size_t i) const {
        std::uint32_t begin = i == 0 ? 0 : ends_[i - 1];
        return MessageBytes(bytes_ + begin, ends_[i] - begin);
    }
    iterator begin() const { return iterator(this, 0); }
    iterator end() const { return iterator(this, count_); }

    // The same number of messages, each with the same bytes.
    friend bool operator==(const MessageList& a, const MessageList& b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            MessageBytes x = a[i], y = b[i];
            if (x.size() != y.size()) return false;
            for (std::size_t k = 0; k < x.size(); ++k)
                if (x[k] != y[k]) return false;
        }
        return true;
    }

  private:
    const Byte* bytes_ = nullptr;
    const std::uint32_t* ends_ = nullptr;
    std::size_t count_ = 0;
};

// An owning copy, for logs and tests; allocates.
inline std::vector<std::vector<Byte>> toVectors(MessageList list) {
    std::vector<std::vector<Byte>> out;
    out.reserve(list.size());
    for (MessageBytes m : list)
        out.emplace_back(m.begin(), m.end());
    return out;
}

} // namespace tessivane::engine
