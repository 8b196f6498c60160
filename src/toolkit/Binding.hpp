#pragma once
// A two-way binding: a way to read a value and a way to write it, without owning it.
// Views edit the editor model through bindings; a binding to a part of a value
// (`field`) writes the whole value back through its parent, so every write reaches the
// owner (and its change announcement) at once. Main thread only, like the views.
//
// Views read far more often (every frame) than they write (on user input), so an owner
// may also offer `peek`, a pointer to the live value: `read` and the bindings derived
// with `field` then read without copying the whole value (a rule list, say), and a
// `revision` that tells a write without comparing the whole value.

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace tessivane::toolkit {

template <class T> class Binding {
  public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(T)>;
    using Peek = std::function<const T*()>;
    using Revision = std::function<std::uint64_t()>;

    Binding(Getter get, Setter set, Peek peek = {}, Revision revision = {})
        : get_(std::move(get)), set_(std::move(set)), peek_(std::move(peek)),
          revision_(std::move(revision)) {}

    T get() const { return get_(); }
    void set(T value) const { set_(std::move(value)); }

    // The live value when the owner offers it, else null. Valid until the next write.
    const T* peek() const { return peek_ ? peek_() : nullptr; }

    // A number that changes whenever the value is written, when the owner offers one:
    // views that derive something costly from a large value (a list) redo it only then.
    std::optional<std::uint64_t> revision() const {
        if (!revision_) return std::nullopt;
        return revision_();
    }

    // Calls f with the current value, without a copy when the owner offers one to peek at.
    // f returns a value, never a reference into its argument.
    template <class F> decltype(auto) read(F&& f) const {
        if (const T* live = peek()) return std::forward<F>(f)(*live);
        const T copy = get();
        return std::forward<F>(f)(copy);
    }

    // Reads and writes one variable that outlives the binding.
    static Binding of(T& variable) {
        return Binding([&variable] { return variable; },
                       [&variable](T v) { variable = std::move(v); },
                       [&variable] { return static_cast<const T*>(&variable); });
    }

    // Holds its own value (for previews and tests).
    static Binding constant(T value) {
        auto box = std::make_shared<T>(std::move(value));
        return Binding([box] { return *box; }, [box](T v) { *box = std::move(v); },
                       [box] { return static_cast<const T*>(box.get()); });
    }

    // A binding to one member: reading gives the member of the current value; writing
    // reads the whole value, replaces the member and writes the whole value back. Its
    // revision is the whole value's.
    template <class M, class C>
    requires std::same_as<C, T> Binding<M> field(M C::*member)
    const {
        Binding parent = *this;
        typename Binding<M>::Peek fieldPeek;
        if (peek_) {
            fieldPeek = [parent, member]() -> const M* {
                const T* whole = parent.peek();
                return whole ? &(whole->*member) : nullptr;
            };
        }
        return Binding<M>(
            [parent, member] { return parent.read([member](const T& t) { return t.*member; }); },
            [parent, member](M v) {
                T whole = parent.get();
                whole.*member = std::move(v);
                parent.set(std::move(whole));
            },
            std::move(fieldPeek), revision_);
    }

    // Changes the value with f in one write.
    template <class F> void update(F&& f) const {
        T whole = get();
        std::forward<F>(f)(whole);
        set(std::move(whole));
    }

  private:
    Getter get_;
    Setter set_;
    Peek peek_;
    Revision revision_;
};

} // namespace tessivane::toolkit
