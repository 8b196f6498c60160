/*
 * Tests how rows that wrap rules keep, as stored, the rules the editor cannot rebuild exactly, and
 * that each row gets a random version-4 id. Four fixture rules cover the cases: one that converts
 * to an entry and back unchanged, a program change the editor would normalise, a CC with a bare
 * status and a delay, and a pitch wheel whose data comes from the trigger. Rows made by
 * RuleEntryIdentifiable::loaded are checked for editability, round trips through toRule and
 * loadedList/toRules, renaming, and what isSendable and sendRule report.
 */
#include "editor/logic/RuleEntryIdentifiable.hpp"
#include "editor/logic/RuleListActions.hpp"

#include "editor/Fixtures.hpp"

#include <gtest/gtest.h>

#include <set>

namespace tessivane::editor {
namespace {

using namespace fixtures;

// Converts to an entry that gives this same rule back, so a loaded row of it is editable.
const Rule representable =
    rule(protocol(StatusV2::noteOn, channelValue(1), byteValue(60), byteValue(100)), onLoad(), "a");
// Program change with no second byte; sendRule must hand over exactly this message, not the
// bank-select form a ProgramChange entry would give.
const Rule normalised = rule(
    protocol(StatusV2::programChange, channelValue(1), byteValue(3), std::nullopt), onLoad(), "b");
// Status with no channel and a 5 ms delay; it is still sendable because both data bytes are fixed.
const Rule bareStatus = rule(
    delayed(protocol(justStatus(StatusV2::CC), byteValue(7), byteValue(100)), 5), onLoad(), "c");
// Channel and first data byte come from a note-on trigger, so the row stays stored and cannot be
// sent by hand.
const Rule pitchFromTrigger =
    rule(protocol(StatusV2::pitchWheel, triggerChannel(), fromTrigger(), byteValue(64)),
         onMessage(noteOnIn(anyValue())), "d");

// Each of the 100 draws must have the 36-character form, the version digit 4 at index 14 and a
// variant character of 8, 9, a or b at index 19; a set of 100 distinct strings shows no repeat in
// the run.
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

// A second row around the same entry gets a new id and compares unequal; copying the id makes the
// two equal, so equality needs both id and entry to match.
TEST(RuleEntryIdentifiable, EqualityComparesIdentityAndContent) {
    auto a = RuleEntryIdentifiable::make(RuleEntry::newRule(OutputEntryType::NoteOn, 1));
    auto b = RuleEntryIdentifiable::make(a.rule);
    EXPECT_NE(a, b);
    b.id = a.id;
    EXPECT_EQ(a, b);
}

TEST(RuleEntryIdentifiable, EveryStoredShapeNoEntryGivesBackIsKeptAsStored) {
    for (const Rule& shape : unrepresentableRules()) {
        SCOPED_TRACE(shape.name.str());
        // The premise: the entry the editor would make sends something else.
        auto entry = toEntry(shape);
        // Either toEntry fails or its entry gives a different rule; in both cases the loaded row
        // must not be editable.
        EXPECT_FALSE(entry && entry.entry().toRule() == shape);
        auto row = RuleEntryIdentifiable::loaded(shape);
        EXPECT_FALSE(row.isEditable());
        EXPECT_EQ(row.toRule(), shape);
        EXPECT_EQ(row.name(), shape.name);
    }
}

// Puts the representable rule at index 2 among the unrepresentable ones; order must hold after
// loading and after a second toRules/loadedList round trip, and each row gets its own id.
TEST(RuleEntryIdentifiable, ReloadAndImportKeepEveryRuleInOrder) {
    std::vector<Rule> engine = unrepresentableRules();
    engine.insert(engine.begin() + 2, representable);
    RuleList list = loadedList(engine);
    ASSERT_EQ(list.size(), engine.size());
    EXPECT_TRUE(list[2].isEditable());
    EXPECT_EQ(list[2].rule, toEntry(representable).entry());
    EXPECT_EQ(toRules(list), engine);
    EXPECT_EQ(toRules(loadedList(toRules(list))), engine);
    EXPECT_NE(list[0].id, list[1].id);
}

// Renaming a stored row changes only the name of the rule it gives back, and the row stays
// non-editable; an editable row renames through its entry and keeps the loaded output.
TEST(RuleEntryIdentifiable, RenamingAStoredRuleKeepsWhatItSends) {
    auto row = RuleEntryIdentifiable::loaded(pitchFromTrigger);
    row.rename("renamed");
    EXPECT_FALSE(row.isEditable());
    Rule expected = pitchFromTrigger;
    expected.name = "renamed";
    EXPECT_EQ(row.toRule(), expected);
    EXPECT_EQ(row.name(), model::Text("renamed"));

    auto editable = RuleEntryIdentifiable::loaded(representable);
    editable.rename("other");
    EXPECT_EQ(editable.toRule().name, model::Text("other"));
    EXPECT_EQ(editable.toRule().output, representable.output);
}

TEST(RuleEntryIdentifiable, SendAndSendableFollowTheStoredRule) {
    auto stored = RuleEntryIdentifiable::loaded(pitchFromTrigger);
    // The engine's rule takes its pitch from the trigger: there is nothing to send by hand.
    EXPECT_FALSE(isSendable(stored));
    auto bare = RuleEntryIdentifiable::loaded(bareStatus);
    EXPECT_TRUE(isSendable(bare));
    std::optional<RuleOutputVariantsV2> sent;
    // The callback receives the stored message exactly as it was loaded.
    sendRule(bare, [&](const RuleOutputVariantsV2& m) { sent = m; });
    EXPECT_EQ(sent, bareStatus.output.message);
    auto programChange = RuleEntryIdentifiable::loaded(normalised);
    sendRule(programChange, [&](const RuleOutputVariantsV2& m) { sent = m; });
    EXPECT_EQ(sent, normalised.output.message); // no bank select added
}

} // namespace
} // namespace tessivane::editor
