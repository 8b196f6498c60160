#pragma once
// The view environment and preferences, for immediate-mode views.
//
// Environment: a key is a type with a value type and a default,
//
//   struct MyKey { using Value = int; static Value defaultValue() { return 0; } };
//
// `withEnvironment<MyKey>(v, [&] { ... })` (or an `EnvironmentScope<MyKey>` object) sets
// the value for every view drawn inside; `environment<MyKey>()` reads the value set by
// the nearest enclosing scope, else the key's default. "Views inside" are the views
// drawn while the scope is open, which is what nesting means for immediate-mode code.
//
// Preferences publish upward: `collectPreference<Key>([&] { ... })` draws its content
// and returns the combination of every value published inside with
// `publishPreference<Key>(v)`. A preference key adds a combination rule:
//
//   struct P { using Value = bool; static Value defaultValue();
//              static void reduce(Value& value, const std::function<Value()>& next); };
//
// Everything here runs on the editor's thread only; all editors of a process share it,
// and their frames never interleave, so one stack per thread serves them all.

#include <any>
#include <functional>
#include <utility>
#include <vector>

namespace tessivane::platform::ui {

namespace detail {
template <class Key> inline constexpr char keyTag = 0;

struct EnvironmentEntry {
    const void* key;
    std::any value;
};
std::vector<EnvironmentEntry>& environmentStack();

struct PreferenceEntry {
    const void* key;
    std::any value;
};
std::vector<PreferenceEntry>& preferenceStack();
} // namespace detail

template <class Key> typename Key::Value environment() {
    const auto& stack = detail::environmentStack();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
        if (it->key == &detail::keyTag<Key>)
            return std::any_cast<const typename Key::Value&>(it->value);
    return Key::defaultValue();
}

// Sets a value of `Key` for as long as it lives; scopes close in reverse order.
template <class Key> class EnvironmentScope {
  public:
    explicit EnvironmentScope(typename Key::Value value) {
        detail::environmentStack().push_back({&detail::keyTag<Key>, std::move(value)});
    }
    ~EnvironmentScope() { detail::environmentStack().pop_back(); }
    EnvironmentScope(const EnvironmentScope&) = delete;
    EnvironmentScope& operator=(const EnvironmentScope&) = delete;
};

template <class Key, class F>
decltype(auto) withEnvironment(typename Key::Value value, F&& content) {
    EnvironmentScope<Key> scope(std::move(value));
    return std::forward<F>(content)();
}

// Runs `content` and returns the combination of the values of `Key` published inside.
template <class Key, class F> typename Key::Value collectPreference(F&& content) {
    detail::preferenceStack().push_back({&detail::keyTag<Key>, Key::defaultValue()});
    struct Pop {
        ~Pop() { detail::preferenceStack().pop_back(); }
    } pop;
    std::forward<F>(content)();
    return std::any_cast<typename Key::Value>(detail::preferenceStack().back().value);
}

// Publishes a value to the nearest enclosing collector of `Key`; without one it is lost.
template <class Key> void publishPreference(typename Key::Value value) {
    auto& stack = detail::preferenceStack();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        if (it->key != &detail::keyTag<Key>) continue;
        auto& combined = std::any_cast<typename Key::Value&>(it->value);
        Key::reduce(combined, [&] { return value; });
        return;
    }
}

} // namespace tessivane::platform::ui
