#pragma once
// A non-owning, non-allocating reference to a callable: two pointers, copied freely.
// The render path hands callbacks down with it instead of std::function, whose
// construction may allocate. The referenced callable must outlive every call; passing
// a lambda straight into a function call is the intended use.

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace tessivane::engine {

template <class Signature> class FunctionRef;

template <class R, class... Args> class FunctionRef<R(Args...)> {
  public:
    template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, FunctionRef> &&
             std::is_object_v<std::remove_reference_t<F>> && std::is_invocable_r_v<R, F&, Args...>)
        FunctionRef(F&& f)
    noexcept // NOLINT(google-explicit-constructor): a lambda reads best passed directly
        : object_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
          call_([](void* object, Args... args) -> R {
              return std::invoke(*static_cast<std::remove_reference_t<F>*>(object),
                                 std::forward<Args>(args)...);
          }) {}

    R operator()(Args... args) const { return call_(object_, std::forward<Args>(args)...); }

  private:
    void* object_;
    R (*call_)(void*, Args...);
};

} // namespace tessivane::engine
