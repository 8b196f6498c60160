/*
 * Stores and announces parameter values, builds trees and manages their observers; each child
 * keeps a weak link to its tree's observer list, so value changes reach observers only while that
 * tree lives.
 */
#include "platform/au/AUParameterTree.hpp"

namespace tessivane::platform {

void AUParameter::setValue(AUValue value) {
    value_.store(value, std::memory_order_relaxed);
    if (auto observers = observers_.lock()) observers->notify(address_, value);
}

std::shared_ptr<AUParameterTree>
AUParameterTree::createTreeWithChildren(std::vector<std::shared_ptr<AUParameter>> children) {
    // Uses new rather than make_shared because the constructor is private.
    std::shared_ptr<AUParameterTree> tree(new AUParameterTree());
    tree->children_ = std::move(children);
    for (const auto& child : tree->children_) {
        // Null children are skipped; a child taken from an earlier tree is rebound to this one.
        if (child) child->observers_ = tree->observers_;
    }
    return tree;
}

std::shared_ptr<AUParameter>
AUParameterTree::parameterWithAddress(AUParameterAddress address) const {
    for (const auto& child : children_) {
        // Linear scan: with duplicate addresses, the first match wins.
        if (child && child->address() == address) return child;
    }
    return nullptr;
}

AUParameterObserverToken
AUParameterTree::tokenByAddingParameterObserver(AUParameterObserver observer) {
    return AUParameterObserverToken{observers_->add(std::move(observer))};
}

void AUParameterTree::removeParameterObserver(AUParameterObserverToken token) {
    observers_->remove(token.id);
}

} // namespace tessivane::platform
