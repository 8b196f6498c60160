#pragma once
// One value that other threads replace while a render thread reads it, with the render
// thread never waiting, locking, allocating or freeing for it (read, copy, update).
//
// Writers (any non-render threads, kept apart by a lock of the caller's) build a whole
// new value off the render path and publish() it: one atomic pointer store and a new
// generation. publish() hands back the replaced values that the render thread can no
// longer reach, for the writer to free on its own thread.
//
// The render thread reads inside a Section (once per render cycle): entering one says
// which generation it has seen. A value replaced up to that generation is out of its
// hands, and so is every value while it is outside a section; a value replaced while a
// section that began earlier still runs waits here until a later publish(), or the
// destruction, finds it out of reach. So the replaced values that wait are only those
// of one render cycle, whether the render thread runs or not.

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace tessivane::platform {

template <class T> class RenderPublished {
  public:
    explicit RenderPublished(std::shared_ptr<const T> initial)
        : current_(std::move(initial)), published_(current_.get()) {}
    RenderPublished(const RenderPublished&) = delete;
    RenderPublished& operator=(const RenderPublished&) = delete;

    // Render thread, inside a section (or any thread while no writer runs): the value
    // to read. It stays valid until the section ends.
    const T* read() const noexcept { return published_.load(std::memory_order_acquire); }

    // Writers, under their lock: the current value, held for reading off the render path.
    const std::shared_ptr<const T>& current() const noexcept { return current_; }

    // Writers, one at a time under their lock: makes `value` the current one. Returns
    // the replaced values (this one and earlier ones) that the render thread can no
    // longer reach; free them off the render thread.
    [[nodiscard]] std::vector<std::shared_ptr<const T>> publish(std::shared_ptr<const T> value) {
        published_.store(value.get(), std::memory_order_release);
        std::shared_ptr<const T> replaced = std::exchange(current_, std::move(value));
        // Sequentially consistent, like the render thread's entry below: between the two,
        // one of them sees the other.
        const std::uint64_t generation = generation_.fetch_add(1, std::memory_order_seq_cst) + 1;
        retired_.push_back({std::move(replaced), generation});
        const std::uint64_t reader = readerState_.load(std::memory_order_seq_cst);
        // Outside a section nothing is held: the next section sees this generation.
        // Inside one, what was replaced up to the generation it has seen.
        const std::uint64_t seen = (reader & insideBit) ? reader >> 1 : generation;
        std::vector<std::shared_ptr<const T>> unreachable;
        std::erase_if(retired_, [&](Retired& r) {
            if (r.replacedAt > seen) return false;
            unreachable.push_back(std::move(r.value));
            return true;
        });
        return unreachable;
    }

    // Render thread: a stretch of reading. Sections nest (the inner one changes nothing).
    class Section {
      public:
        explicit Section(RenderPublished& cell) noexcept : cell_(cell) { cell_.enter(); }
        ~Section() { cell_.leave(); }
        Section(const Section&) = delete;
        Section& operator=(const Section&) = delete;

      private:
        RenderPublished& cell_;
    };

  private:
    // readerState_: 0 outside a section; inside one, insideBit and the generation seen
    // (shifted by one; 0 while it is not yet known).
    static constexpr std::uint64_t insideBit = 1;

    void enter() noexcept {
        if (depth_++ > 0) return;
        // Say "inside" first, then look: a writer that still found the render thread
        // outside has published before this load, so the section sees its value.
        readerState_.store(insideBit, std::memory_order_seq_cst);
        const std::uint64_t generation = generation_.load(std::memory_order_seq_cst);
        readerState_.store((generation << 1) | insideBit, std::memory_order_release);
    }
    void leave() noexcept {
        if (--depth_ > 0) return;
        readerState_.store(0, std::memory_order_release);
    }

    struct Retired {
        std::shared_ptr<const T> value;
        std::uint64_t replacedAt; // the generation that replaced it
    };

    // Writers only.
    std::shared_ptr<const T> current_;
    std::vector<Retired> retired_;
    // Shared with the render thread.
    std::atomic<const T*> published_;
    std::atomic<std::uint64_t> generation_{0};
    std::atomic<std::uint64_t> readerState_{0};
    // Render thread only.
    int depth_ = 0;
};

} // namespace tessivane::platform
