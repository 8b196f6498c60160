#pragma once
// The editor's one observable state object: the rules being edited and the two event
// logs. Each of the three properties is published: every write first announces the
// coming change to the observers (who may still read the old value), then takes
// effect. Main thread only; log records reach it through main-queue posts.

#include "audio_unit/EventLogEntry.hpp"
#include "editor/logic/RuleEntryIdentifiable.hpp"
#include "toolkit/Binding.hpp"
#include "toolkit/MyCyclicBuffer.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace tessivane::editor {

using EventLog = toolkit::MyCyclicBuffer<audio_unit::EventLogEntry>;

class TessivaneModel {
  public:
    static constexpr std::int64_t logCapacity = 100;

    // Ends its observation when destroyed (or reset); may outlive the model.
    class Subscription {
      public:
        Subscription() = default;
        Subscription(Subscription&&) noexcept = default;
        Subscription& operator=(Subscription&&) noexcept = default;
        ~Subscription() { reset(); }
        void reset();

      private:
        friend class TessivaneModel;
        struct Registry;
        Subscription(std::weak_ptr<Registry> registry, std::uint64_t key)
            : registry_(std::move(registry)), key_(key) {}
        std::weak_ptr<Registry> registry_;
        std::uint64_t key_ = 0;
    };

    TessivaneModel();
    TessivaneModel(const TessivaneModel&) = delete;
    TessivaneModel& operator=(const TessivaneModel&) = delete;

    // Called before every change of rules, inLog or outLog.
    [[nodiscard]] Subscription subscribeWillChange(std::function<void()> observer);

    const RuleList& rules() const { return rules_; }
    // Changes with every write of the rules.
    std::uint64_t rulesRevision() const { return rulesRevision_; }
    const EventLog& inLog() const { return inLog_; }
    const EventLog& outLog() const { return outLog_; }

    void setRules(RuleList rules);
    void setInLog(EventLog log);
    void setOutLog(EventLog log);
    // Append to a log as one announced change.
    void appendToInLog(audio_unit::EventLogEntry entry);
    void appendToOutLog(audio_unit::EventLogEntry entry);
    // Appends to both logs, in order, as one announced change.
    void appendToLogs(std::vector<audio_unit::EventLogEntry> in,
                      std::vector<audio_unit::EventLogEntry> out);

    // Two-way bindings to the three properties, for the views. They refer to this
    // model and must not outlive it.
    toolkit::Binding<RuleList> rulesBinding();
    toolkit::Binding<EventLog> inLogBinding();
    toolkit::Binding<EventLog> outLogBinding();

  private:
    void willChange();

    std::shared_ptr<Subscription::Registry> registry_;
    RuleList rules_;
    std::uint64_t rulesRevision_ = 0;
    EventLog inLog_{logCapacity};
    EventLog outLog_{logCapacity};
};

} // namespace tessivane::editor
