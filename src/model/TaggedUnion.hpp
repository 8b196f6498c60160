#pragma once
// Base of every tagged union of the rule model: exactly one case, each case a small
// struct carrying its payload. The ordinal is the case's place in declaration order;
// equality compares case and payload; hashing feeds the ordinal, then the payload.

#include "Hasher.hpp"

#include <type_traits>
#include <utility>
#include <variant>

namespace tessivane::model {

template <class... Cases> class TaggedUnion {
  public:
    using Variant = std::variant<Cases...>;

    // Implicit from any case, so that `RuleTriggerV2 t = RuleTriggerV2::OnLoad{};` reads well.
    template <class C>
    requires(std::is_same_v<std::remove_cvref_t<C>, Cases> || ...) TaggedUnion(C&& c)
        : value_(std::forward<C>(c)) {}

    std::size_t ordinal() const { return value_.index(); }
    template <class C> bool is() const { return std::holds_alternative<C>(value_); }
    template <class C> const C* getIf() const { return std::get_if<C>(&value_); }
    template <class C> const C& get() const { return std::get<C>(value_); }
    const Variant& variant() const { return value_; }
    template <class F> decltype(auto) visit(F&& f) const {
        return std::visit(std::forward<F>(f), value_);
    }

    friend bool operator==(const TaggedUnion&, const TaggedUnion&) = default;
    friend void hashAppend(Hasher& h, const TaggedUnion& u) { hashAppend(h, u.value_); }

  private:
    Variant value_;
};

} // namespace tessivane::model
