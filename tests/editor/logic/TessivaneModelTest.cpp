/*
 * Tests the editor model, which holds the rule list and two event logs, the in log and the out
 * log, each with capacity 100. Every change, whether made by setRules, by a binding's update or by
 * a log append, notifies the will-change observers before it is applied. Subscriptions are handles
 * whose reset ends the notifications; they may be reset while a notification is running, or after
 * the model is gone.
 */
#include "editor/logic/TessivaneModel.hpp"

#include "editor/logic/RuleListActions.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tessivane::editor {
namespace {

using audio_unit::EventLogEntry;
using V = audio_unit::EventLogEntryVariants;

// A log entry at time t holding one MIDI byte; only the timestamp is checked.
EventLogEntry midi(std::int64_t t) {
    return {t, V::MIDI{{0x90}}};
}

TEST(TessivaneModel, StartsEmpty) {
    TessivaneModel model;
    EXPECT_TRUE(model.rules().empty());
    EXPECT_EQ(model.inLog().capacity(), 100);
    EXPECT_EQ(model.outLog().capacity(), 100);
    EXPECT_TRUE(model.inLog().isEmpty());
    EXPECT_EQ(model.outLog().start(), 0);
}

// The observer reads the rule count during each notification: 0 before setRules and 1 before the
// binding update, showing it runs before the change is applied.
TEST(TessivaneModel, ObserversAreToldBeforeTheChange) {
    TessivaneModel model;
    std::vector<std::size_t> sizesSeen;
    auto sub = model.subscribeWillChange([&] { sizesSeen.push_back(model.rules().size()); });
    model.setRules({RuleEntryIdentifiable::make(RuleEntry::newRule(OutputEntryType::NoteOn, 1))});
    model.rulesBinding().update([](RuleList& l) {
        l.push_back(RuleEntryIdentifiable::make(RuleEntry::newRule(OutputEntryType::NoteOn, 2)));
    });
    EXPECT_EQ(sizesSeen, (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(model.rules().size(), 2u);
}

// 101 appends into capacity 100 drop the oldest entry, timestamp 1, so index 0 holds 2 and index
// 99 holds 101; each append notifies once.
TEST(TessivaneModel, LogAppendsKeepTheNewestAndAnnounceEach) {
    TessivaneModel model;
    int announced = 0;
    auto sub = model.subscribeWillChange([&] { ++announced; });
    for (int i = 1; i <= 101; ++i)
        model.appendToInLog(midi(i));
    EXPECT_EQ(announced, 101);
    EXPECT_EQ(model.inLog().count(), 100);
    EXPECT_EQ(model.inLog()[0].timestamp, 2);
    EXPECT_EQ(model.inLog()[99].timestamp, 101);
    EXPECT_TRUE(model.outLog().isEmpty());

    // Clearing through the binding, as the log panel does.
    auto in = model.inLogBinding();
    // Clearing through the binding counts as one more change.
    in.update([](EventLog& log) { log.clear(); });
    EXPECT_EQ(announced, 102);
    EXPECT_TRUE(model.inLog().isEmpty());
}

// setRules with a newly made row replaces the identity even for the same entry, so the rows
// compare unequal while their entries match.
TEST(TessivaneModel, ReplacedRowsWithNewIdentitiesDiffer) {
    TessivaneModel model;
    auto entry = RuleEntry::newRule(OutputEntryType::NoteOn, 1);
    model.setRules({RuleEntryIdentifiable::make(entry)});
    const RuleList before = model.rules();
    model.setRules({RuleEntryIdentifiable::make(entry)});
    EXPECT_NE(before[0], model.rules()[0]);
    EXPECT_EQ(before[0].rule, model.rules()[0].rule);
}

TEST(TessivaneModel, SubscriptionsEnd) {
    TessivaneModel model;
    int a = 0, b = 0;
    // Declared before subA so that the first observer can reset it; once it is reset during the
    // first notification, the second observer is not called for that change.
    TessivaneModel::Subscription subB;
    auto subA = model.subscribeWillChange([&] {
        ++a;
        subB.reset(); // an observer may end another's subscription while being told
    });
    subB = model.subscribeWillChange([&] { ++b; });
    model.appendToOutLog(midi(1));
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    subA.reset();
    model.appendToOutLog(midi(2));
    EXPECT_EQ(a, 1);

    // A subscription may outlive its model.
    TessivaneModel::Subscription outliving;
    {
        TessivaneModel shortLived;
        outliving = shortLived.subscribeWillChange([] {});
    }
    // Resetting after the model is destroyed must not reach into it.
    outliving.reset();
}

} // namespace
} // namespace tessivane::editor

namespace tessivane::editor {
namespace {

// The row binding reads in place from the model's list (peek points at the stored entry); setting
// a field through it goes through the list binding, announces once, and changes only the row with
// that id.
TEST(TessivaneModel, RowBindingsReadTheLiveList) {
    TessivaneModel model;
    model.setRules({RuleEntryIdentifiable::make(RuleEntry::newRule(OutputEntryType::NoteOn, 1)),
                    RuleEntryIdentifiable::make(RuleEntry::newRule(OutputEntryType::NoteOn, 2))});
    const auto id = model.rules()[1].id;
    auto row = rowRuleBinding(model.rulesBinding(), id, model.rules()[1].rule);
    EXPECT_EQ(row.peek(), &model.rules()[1].rule);
    auto name = row.field(&RuleEntry::name);
    int announced = 0;
    auto sub = model.subscribeWillChange([&] { ++announced; });
    name.set(model::Text("renamed"));
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(model.rules()[1].rule.name.str(), "renamed");
    EXPECT_EQ(model.rules()[0].rule.name.str(), "Message #1");
}

} // namespace
} // namespace tessivane::editor
