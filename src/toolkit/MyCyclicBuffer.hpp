#pragma once
// A ring buffer of fixed capacity: keeps the elements appended to it, oldest first, and
// replaces the oldest one when full. It is a value whose copies share the slot storage:
// a copy costs two integers and a shared reference, and an append through any copy
// writes its slot in place (never reallocating), which every copy then reads with its
// own start and size. No lock: main thread only.

#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace tessivane::toolkit {

template <class T> class MyCyclicBuffer {
  public:
    using Index = std::int64_t;

    // The slots. A slot is empty only until its first write.
    struct RefData {
        std::vector<std::optional<T>> data;
    };

    // Yields the `size` elements that the buffer held when the iterator was made,
    // oldest first, each read from its slot when it is reached.
    class Iterator {
      public:
        Iterator(std::shared_ptr<const RefData> ref, Index start, Index size)
            : ref_(std::move(ref)), start_(start), size_(size) {}

        std::optional<T> next() {
            if (offset_ >= size_) return std::nullopt;
            const auto& slots = ref_->data;
            const auto& slot =
                slots[static_cast<std::size_t>((start_ + offset_) % Index(slots.size()))];
            ++offset_;
            return slot;
        }

      private:
        std::shared_ptr<const RefData> ref_;
        Index start_;
        Index offset_ = 0;
        Index size_;
    };

    // Forward traversal by position, for range-for and the standard algorithms.
    class const_iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        const_iterator() = default;
        const_iterator(const MyCyclicBuffer* buffer, Index position)
            : buffer_(buffer), position_(position) {}
        reference operator*() const { return (*buffer_)[position_]; }
        pointer operator->() const { return &(*buffer_)[position_]; }
        const_iterator& operator++() {
            ++position_;
            return *this;
        }
        const_iterator operator++(int) {
            auto old = *this;
            ++position_;
            return old;
        }
        bool operator==(const const_iterator& other) const { return position_ == other.position_; }

      private:
        const MyCyclicBuffer* buffer_ = nullptr;
        Index position_ = 0;
    };
    using iterator = const_iterator;
    using value_type = T;

    // A capacity of 0 makes a buffer that ignores appends (nothing to divide by).
    explicit MyCyclicBuffer(Index capacity)
        : data_(std::make_shared<RefData>(RefData{std::vector<std::optional<T>>(
              static_cast<std::size_t>(capacity > 0 ? capacity : 0))})) {}

    Index capacity() const { return Index(data_->data.size()); }
    Index start() const { return start_; }
    Index size() const { return size_; }
    Index count() const { return size_; }
    bool empty() const { return size_ == 0; }
    bool isEmpty() const { return size_ == 0; }

    Index startIndex() const { return 0; }
    Index endIndex() const { return size_; }
    Index indexAfter(Index i) const { return i + 1; }

    void append(T element) {
        const Index cap = capacity();
        if (cap == 0) return;
        const Index target = start_ + size_;
        if (size_ < cap) {
            ++size_;
        } else {
            start_ = (start_ + 1) % cap;
        }
        data_->data[static_cast<std::size_t>(target % cap)] = std::move(element);
    }

    // Element at position i, 0 <= i < size, oldest first. Other positions are refused
    // with std::out_of_range rather than reading a slot outside the current contents.
    const T& operator[](Index i) const {
        if (i < 0 || i >= size_) throw std::out_of_range("MyCyclicBuffer position out of range");
        const auto& slot = data_->data[static_cast<std::size_t>((start_ + i) % capacity())];
        return *slot; // every position below size has been written
    }

    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size_); }

    Iterator makeIterator() const { return Iterator(data_, start_, size_); }

    // Forgets the elements; start and the slots stay, so the next append is position 0.
    void clear() { size_ = 0; }

  private:
    Index start_ = 0;
    Index size_ = 0;
    std::shared_ptr<RefData> data_;
};

} // namespace tessivane::toolkit
