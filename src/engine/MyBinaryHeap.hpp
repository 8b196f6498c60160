#pragma once
// A fixed-capacity array heap. Every slot exists from construction, so push and pop
// never allocate storage of the heap itself. When full, push replaces the root instead
// of growing or refusing, and says so. The sift rules stop on "not greater", so equal elements
// never swap; the order in which equal elements come out follows from that and is relied on.
//
// Threads: none of its own; the owner serialises access.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace tessivane::engine {

// The queue operations a priority queue offers over its element type.
template <class Q>
concept MyPriorityQueue = requires(Q q, const Q cq, typename Q::Element e) {
    typename Q::Element;
    { cq.peek() } -> std::same_as<const typename Q::Element*>;
    q.push(std::move(e));
    { q.pop() } -> std::same_as<std::optional<typename Q::Element>>;
};

template <class T> class MyBinaryHeap {
  public:
    using Element = T;

    explicit MyBinaryHeap(std::size_t capacity) : data_(capacity) {}

    std::int64_t size() const { return size_; }
    std::size_t capacity() const { return data_.size(); }
    bool empty() const { return size_ == 0; }

    // The root, or nothing when empty. Valid until the heap changes.
    const T* peek() const { return size_ > 0 ? &*data_[0] : nullptr; }

    // True when the heap was full and x replaced the root, which is then gone (in a heap
    // of no slots, x itself is gone).
    bool push(T x) {
        if (data_.empty()) return true;
        if (static_cast<std::size_t>(size_) < data_.size()) {
            data_[static_cast<std::size_t>(size_)] = std::move(x);
            ++size_;
            siftUp();
            return false;
        }
        // Full: the root is dropped and x takes its place.
        data_[0] = std::move(x);
        siftDown();
        return true;
    }

    std::optional<T> pop() {
        if (size_ == 0) return std::nullopt;
        std::optional<T> root = std::move(data_[0]);
        std::size_t last = static_cast<std::size_t>(size_) - 1;
        if (last != 0) data_[0] = std::move(data_[last]);
        data_[last].reset();
        --size_;
        siftDown();
        return root;
    }

    // Slot i, for checks of the heap shape; empty beyond size().
    const std::optional<T>& slot(std::size_t i) const { return data_[i]; }

  private:
    // Both sifts carry the moving element in hand and shift the others over the hole,
    // comparing exactly as a swap at every step would, so the final order is the same
    // as with swaps, at a third of the moves.

    // After an insertion at the last slot.
    void siftUp() {
        std::size_t child = static_cast<std::size_t>(size_) - 1;
        if (child == 0) return;
        T moving = std::move(*data_[child]);
        while (child > 0) {
            const std::size_t parent = (child - 1) / 2;
            // Stop unless the moving element is greater than the parent (ties stay).
            if (!(*data_[parent] < moving)) break;
            *data_[child] = std::move(*data_[parent]);
            child = parent;
        }
        *data_[child] = std::move(moving);
    }

    // From the root.
    void siftDown() {
        const std::size_t size = static_cast<std::size_t>(size_);
        if (size < 2) return;
        T moving = std::move(*data_[0]);
        std::size_t current = 0;
        for (;;) {
            const std::size_t left = 2 * current + 1;
            if (left >= size) break;
            std::size_t chosen = left;
            const std::size_t right = left + 1;
            // On a tie the right child is chosen.
            if (right < size && !(*data_[right] < *data_[left])) chosen = right;
            if (!(moving < *data_[chosen])) break;
            *data_[current] = std::move(*data_[chosen]);
            current = chosen;
        }
        *data_[current] = std::move(moving);
    }

    std::vector<std::optional<T>> data_;
    std::int64_t size_ = 0;
};

} // namespace tessivane::engine
