#pragma once
// Parameters and the tree that holds them. A tree is made once with its children; its
// observers hear every value change of any parameter in it, by address.
//
// Threads: making a tree and adding or removing observers on any non-render thread;
// value() on any thread; setValue() on any non-render thread (telling the observers
// allocates), calling the observers on that thread.

#include "platform/au/ObserverList.hpp"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tessivane::platform {

using AUParameterAddress = std::uint64_t;
using AUValue = float;
using AUParameterObserver = std::function<void(AUParameterAddress, AUValue)>;

// Identifies one observer of a tree; the value 0 is never handed out.
struct AUParameterObserverToken {
    std::uint64_t id = 0;
    bool operator==(const AUParameterObserverToken&) const = default;
};

using AUParameterObservers = ObserverList<AUParameterAddress, AUValue>;

class AUParameter {
  public:
    AUParameter(std::string identifier, std::string displayName, AUParameterAddress address,
                AUValue minValue, AUValue maxValue, AUValue value)
        : identifier_(std::move(identifier)), displayName_(std::move(displayName)),
          address_(address), minValue_(minValue), maxValue_(maxValue), value_(value) {}

    const std::string& identifier() const { return identifier_; }
    const std::string& displayName() const { return displayName_; }
    AUParameterAddress address() const { return address_; }
    AUValue minValue() const { return minValue_; }
    AUValue maxValue() const { return maxValue_; }

    // Any thread.
    AUValue value() const { return value_.load(std::memory_order_relaxed); }
    // Any non-render thread; tells the observers of the tree that holds this parameter.
    void setValue(AUValue value);

  private:
    friend class AUParameterTree;
    std::string identifier_;
    std::string displayName_;
    AUParameterAddress address_;
    AUValue minValue_;
    AUValue maxValue_;
    std::atomic<AUValue> value_;
    std::weak_ptr<AUParameterObservers> observers_;
};

class AUParameterTree {
  public:
    // Any non-render thread. Each parameter belongs to the last tree made with it.
    static std::shared_ptr<AUParameterTree>
    createTreeWithChildren(std::vector<std::shared_ptr<AUParameter>> children);

    // Any thread: the children never change after the tree is made.
    const std::vector<std::shared_ptr<AUParameter>>& allParameters() const { return children_; }
    std::shared_ptr<AUParameter> parameterWithAddress(AUParameterAddress address) const;

    // Any non-render thread. The observer runs on the thread that sets a value.
    AUParameterObserverToken tokenByAddingParameterObserver(AUParameterObserver observer);
    // Any non-render thread; waits for a notification running on another thread that
    // may still call the observer (see ObserverList).
    void removeParameterObserver(AUParameterObserverToken token);
    // Any thread: how many observers are installed.
    std::size_t parameterObserverCount() const { return observers_->size(); }

  private:
    AUParameterTree() = default;
    std::vector<std::shared_ptr<AUParameter>> children_;
    std::shared_ptr<AUParameterObservers> observers_ = std::make_shared<AUParameterObservers>();
};

} // namespace tessivane::platform
