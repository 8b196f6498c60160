/*
 * Tests the editor's rule-list row, which joins an editable RuleEntry to a random identity and,
 * for rules loaded from the engine, can keep the engine's own rule. A loaded rule that its nearest
 * entry would not reproduce exactly is stored on the row, and the row sends that stored rule until
 * someone edits the row. Any edit, a rename included, switches the row to sending its entry.
 * Reloads echo the engine's list unchanged, sending follows the stored rule, and an import is
 * refused as a whole if any rule has no exact entry.
 */
#include "editor/RuleEntryIdentifiable.hpp"
#include "editor/RuleListActions.hpp"

#include "Fixtures.hpp"

#include <gtest/gtest.h>

#include <set>

namespace tessivane::editor {
namespace {

using namespace fixtures;

// Round-trips through an entry unchanged, so its row keeps no stored rule.
const Rule representable =
    rule(protocol(StatusV2::noteOn, ch(1), v(60), v(100)), RuleTriggerV2::OnLoad{}, 0, "a");
// A program change with no second byte: the entry form would add a bank select, so the row must
// keep this rule.
const Rule normalised = rule(protocol(StatusV2::programChange, ch(1), v(3), std::nullopt),
                             RuleTriggerV2::OnLoad{}, 0, "b");
// A status with no channel has no exact entry; the row keeps the rule, and its entry is only the
// nearest one.
const Rule bareStatus =
    rule(justStatus(StatusV2::CC, v(7), v(100)), RuleTriggerV2::OnLoad{}, 5, "c");
// Pitch bytes taken from the trigger cannot be held by an entry, whose pitch is a fixed number.
const Rule pitchFromTrigger =
    rule(protocol(StatusV2::pitchWheel, triggerChannel, fromTrigger, v(64)),
         voiceTrigger(VoiceCategoryTriggerVariantsV2::NoteOn{anyValue}, anyValue), 0, "d");

// In the 36-character hyphenated form, index 14 is the version digit and index 19 the variant
// digit (one of 8, 9, a, b); 100 distinct strings show no repeats across these draws.
TEST(RuleEntryIdentifiable, UuidsAreRandomVersion4) {
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        auto u = Uuid::random();
        auto s = u.string();
        EXPECT_EQ(s.size(), 36u);
        EXPECT_EQ(s[14], '4');
        EXPECT_NE(std::string("89ab").find(s[19]), std::string::npos);
        seen.insert(s);
    }
    EXPECT_EQ(seen.size(), 100u);
}

TEST(RuleEntryIdentifiable, EqualityComparesIdentityAndContent) {
    auto a = RuleEntryIdentifiable::make(RuleEntry::newRule(OutputEntryType::NoteOn, 1));
    // Same rule, but make gives a fresh id, so the two rows differ until the id is copied.
    auto b = RuleEntryIdentifiable::make(a.rule);
    EXPECT_NE(a, b);
    b.id = a.id;
    EXPECT_EQ(a, b);
}

TEST(RuleEntryIdentifiable, ReloadKeepsEveryEngineRule) {
    const std::vector<Rule> engine = {representable, normalised, bareStatus, pitchFromTrigger};
    RuleList list = loadedList(engine);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_FALSE(list[0].stored);
    EXPECT_TRUE(list[1].usesStoredRule()); // the entry would add a bank select
    EXPECT_TRUE(list[2].usesStoredRule());
    EXPECT_TRUE(list[3].usesStoredRule());
    EXPECT_EQ(list[2].rule, nearestEntry(bareStatus));

    auto echoed = toRules(list);
    EXPECT_EQ(echoed[0], representable);
    EXPECT_EQ(echoed[1], normalised);
    EXPECT_EQ(echoed[2], bareStatus);
    EXPECT_EQ(echoed[3], pitchFromTrigger);

    // The echo of a reload is exactly the engine's list.
    EXPECT_EQ(echoed, engine);
    // Loading the echo again gives the same list, so repeated reload cycles cannot drift.
    EXPECT_EQ(toRules(loadedList(echoed)), engine);
}

TEST(RuleEntryIdentifiable, AnEditedRowSendsItsEntry) {
    auto row = RuleEntryIdentifiable::loaded(bareStatus);
    // Changing any field of the entry drops the stored rule, so the row now sends its entry.
    row.rule.output.delay.ms = 99;
    EXPECT_FALSE(row.usesStoredRule());
    EXPECT_EQ(row.toRule(), row.rule.toRule());
    EXPECT_EQ(row.toRule().output.delay.ms, 99);

    auto programChange = RuleEntryIdentifiable::loaded(normalised);
    // Once edited, the program change takes the entry's form, with the chosen bank.
    programChange.rule.output.bank = 2;
    EXPECT_EQ(programChange.toRule().output.message,
              RuleOutputVariantsV2(RuleOutputVariantsV2::ProgramChange{ch(1), 2, v(3)}));

    // Renaming is an edit too.
    auto renamed = RuleEntryIdentifiable::loaded(bareStatus);
    renamed.rule.name = "other";
    // The edited row sends the nearest entry of the bare status: channel one, controller 7, value
    // 100.
    EXPECT_EQ(renamed.toRule().output.message, protocol(StatusV2::CC, ch(0), v(7), v(100)));
}

TEST(RuleEntryIdentifiable, SendAndSendableFollowTheStoredRule) {
    auto stored = RuleEntryIdentifiable::loaded(pitchFromTrigger);
    // The nearest entry has fixed pitch bytes, but the engine's rule takes them from the trigger.
    EXPECT_FALSE(isSendable(stored));
    auto bare = RuleEntryIdentifiable::loaded(bareStatus);
    EXPECT_TRUE(isSendable(bare));
    std::optional<RuleOutputVariantsV2> sent;
    // The callback receives the stored rule's message, not the entry's.
    sendRule(bare, [&](const RuleOutputVariantsV2& m) { sent = m; });
    EXPECT_EQ(sent, bareStatus.output.message);
}

TEST(RuleEntryIdentifiable, ImportRefusesUnrepresentableRules) {
    auto ok = importedList({representable, normalised});
    ASSERT_TRUE(ok.list);
    EXPECT_EQ(ok.list->size(), 2u);
    // An import takes the editor's form: the program change gets its bank select.
    EXPECT_EQ(toRules(*ok.list)[1].output.message,
              RuleOutputVariantsV2(RuleOutputVariantsV2::ProgramChange{ch(1), 0, v(3)}));
    // Each imported row gets its own identity.
    EXPECT_NE((*ok.list)[0].id, (*ok.list)[1].id);

    // One rule with no exact entry refuses the whole import and yields a failure with a
    // description instead of a list.
    auto refused = importedList({representable, bareStatus});
    EXPECT_FALSE(refused.list);
    ASSERT_TRUE(refused.failure);
    EXPECT_FALSE(refused.failure->description.empty());
}

} // namespace
} // namespace tessivane::editor
