/*
 * Implements change announcements with a shared registry of keyed observers: subscribeWillChange
 * adds an observer and returns a Subscription that holds a weak pointer to the registry and its
 * key. Every setter and append calls willChange before it touches its property. The weak pointer
 * lets a Subscription outlive the model, because reset does nothing once the registry is gone. The
 * bindings send writes through the setters, so edits made in the views are announced too.
 */
#include "editor/logic/TessivaneModel.hpp"

#include <vector>

namespace tessivane::editor {

struct TessivaneModel::Subscription::Registry {
    std::map<std::uint64_t, std::function<void()>> observers;
    // Keys start at 1 and only grow, so a removed key is never reused, and a default
    // Subscription's key 0 matches no observer.
    std::uint64_t nextKey = 1;
};

void TessivaneModel::Subscription::reset() {
    if (auto registry = registry_.lock()) registry->observers.erase(key_);
    // Clearing the pointer turns a second reset, or the destructor after a reset, into a no-op.
    registry_.reset();
}

TessivaneModel::TessivaneModel() : registry_(std::make_shared<Subscription::Registry>()) {}

TessivaneModel::Subscription TessivaneModel::subscribeWillChange(std::function<void()> observer) {
    auto key = registry_->nextKey++;
    registry_->observers.emplace(key, std::move(observer));
    return Subscription(registry_, key);
}

void TessivaneModel::willChange() {
    // An observer may subscribe or unsubscribe others while being told: walk the keys
    // as they stood and skip those removed meanwhile.
    std::vector<std::uint64_t> keys;
    keys.reserve(registry_->observers.size());
    for (const auto& [key, observer] : registry_->observers)
        keys.push_back(key);
    for (auto key : keys) {
        auto it = registry_->observers.find(key);
        if (it == registry_->observers.end()) continue;
        auto observer = it->second; // a copy: the observer may end its own subscription
        observer();
    }
}

void TessivaneModel::setRules(RuleList rules) {
    willChange();
    rules_ = std::move(rules);
    // Only rule writes bump the revision, which rulesBinding exposes through its fourth accessor.
    ++rulesRevision_;
}

void TessivaneModel::setInLog(EventLog log) {
    willChange();
    inLog_ = std::move(log);
}

void TessivaneModel::setOutLog(EventLog log) {
    willChange();
    outLog_ = std::move(log);
}

void TessivaneModel::appendToInLog(audio_unit::EventLogEntry entry) {
    willChange();
    inLog_.append(std::move(entry));
}

void TessivaneModel::appendToOutLog(audio_unit::EventLogEntry entry) {
    willChange();
    outLog_.append(std::move(entry));
}

void TessivaneModel::appendToLogs(std::vector<audio_unit::EventLogEntry> in,
                                  std::vector<audio_unit::EventLogEntry> out) {
    willChange();
    // One announcement covers both logs, so observers see a single change for a whole batch of
    // entries.
    for (auto& entry : in)
        inLog_.append(std::move(entry));
    for (auto& entry : out)
        outLog_.append(std::move(entry));
}

toolkit::Binding<RuleList> TessivaneModel::rulesBinding() {
    return {[this] { return rules_; }, [this](RuleList v) { setRules(std::move(v)); },
            [this] { return static_cast<const RuleList*>(&rules_); },
            [this] { return rulesRevision_; }};
}

toolkit::Binding<EventLog> TessivaneModel::inLogBinding() {
    return {[this] { return inLog_; }, [this](EventLog v) { setInLog(std::move(v)); },
            [this] { return static_cast<const EventLog*>(&inLog_); }};
}

toolkit::Binding<EventLog> TessivaneModel::outLogBinding() {
    return {[this] { return outLog_; }, [this](EventLog v) { setOutLog(std::move(v)); },
            [this] { return static_cast<const EventLog*>(&outLog_); }};
}

} // namespace tessivane::editor
