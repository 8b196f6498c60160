#pragma once
// A two-way binding: a way to read a value and a way to write it, without owning it.
// Views edit the editor model through bindings; a binding to a part of a value
// (`field`) writes the whole value back through its parent, so every write reaches the
// owner (and its change announcement) at once. Main thread only, like the views.

#include <concepts>
#include <functional>
#include <memory>
#include <utility>

namespace tessivane::toolkit {

template <class T> class Binding {
  public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(T)>;

    Binding(Getter get, Setter set) : get_(std::move(get)), set_(std::move(set)) {}

    T get() const { return get_(); }
    void set(T value) const { set_(std::move(value)); }

    // Reads and writes one variable that outlives the binding.
    static Binding of(T& variable) {
        return Binding([&variable] { return variable; },
                       [&variable](T v) { variable = std::move(v); });
    }

    // Holds its own value (for previews and tests).
    static Binding constant(T value) {
        auto box = std::make_shared<T>(std::move(value));
        return Binding([box] { return *box; }, [box](T v) { *box = std::move(v); });
    }

    // A binding to one member: reading gives the member of the current value; writing
    // reads the whole value, replaces the member and writes the whole value back.
    template <class M, class C>
    requires std::same_as<C, T> Binding<M> field(M C::*member)
    const {
        Binding parent = *this;
        return Binding<M>([parent, member] { return parent.get().*member; },
                          [parent, member](M v) {
                              T whole = parent.get();
                              whole.*member = std::move(v);
                              parent.set(std::move(whole));
                          });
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
};

} // namespace tessivane::toolkit
