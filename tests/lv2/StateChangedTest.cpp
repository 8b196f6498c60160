// The plug-in's own side of state:StateChanged, driven in-process through its
// descriptor: the editor's rule writes are stood in for by calling the view
// controller's callback directly.
#include "editor/controller/AudioUnitViewController.hpp"
#include "lv2/Descriptor.hpp"
#include "lv2/EntryFault.hpp"
#include "lv2/Plugin.hpp"
#include "model/RuleCoding.hpp"
#include "support/InProcessEditor.hpp"
#include "support/RuleJSON.hpp"

#include <gtest/gtest.h>
#include <lv2/atom/util.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace tessivane::lv2 {
namespace {

namespace j = testsupport::json;

// The plug-in in-process, active, and what each cycle of 64 frames wrote: object types
// by name, MIDI events as "midi".
class InProcessHost : public testsupport::InProcessEditor {
  public:
    InProcessHost() { activate(); }

    std::vector<std::string> run(std::uint32_t capacity = 4096 * 8 - sizeof(LV2_Atom)) {
        InProcessPlugin::run(64, capacity);
        std::vector<std::string> kinds;
        LV2_ATOM_SEQUENCE_FOREACH(output(), ev) {
            if (ev->body.type == map(LV2_ATOM__Object)) {
                const auto* obj = reinterpret_cast<const LV2_Atom_Object*>(&ev->body);
                kinds.push_back(obj->body.otype == map(LV2_STATE__StateChanged) ? "StateChanged"
                                                                                : "object");
                EXPECT_EQ(ev->time.frames, 0);
            } else {
                kinds.push_back("midi");
            }
        }
        return kinds;
    }
    void restore(const std::string& doc) { restoreText(doc); }
};

std::vector<model::Rule> rules(const std::string& doc) {
    return model::readPluginData(doc).value().rules;
}

TEST(StateChanged, IsSentOnceWhenTheEditorChangesTheRules) {
    InProcessHost host;
    const auto a = j::document(
        {j::rule(j::output(j::protocol(j::justStatus(192), j::value(1))), j::onLoad())});
    const auto b = j::document(
        {j::rule(j::output(j::protocol(j::justStatus(192), j::value(2))), j::onLoad())});
    EXPECT_EQ(host.run(), (std::vector<std::string>{}));

    host.controller().sendRulesToAudioUnit(rules(a));
    EXPECT_EQ(host.run(), (std::vector<std::string>{"StateChanged"}));
    EXPECT_EQ(host.run(), (std::vector<std::string>{}));

    // An unchanged list (a reload echoed back) and a restore by the host say nothing.
    host.controller().sendRulesToAudioUnit(rules(a));
    host.restore(b);
    EXPECT_EQ(host.run(), (std::vector<std::string>{}));

    // No room in this cycle's output: it waits for the next one.
    host.controller().sendRulesToAudioUnit(rules(a));
    EXPECT_EQ(host.run(16), (std::vector<std::string>{}));
    EXPECT_EQ(host.run(), (std::vector<std::string>{"StateChanged"}));
}

// A state of another type kept unread (this host gives no unmap, so the plug-in knows
// the type by its URID only): the editor's echo of the empty list it reloads leaves it
// and says nothing; an import of no rules replaces it, is saved as text and is told once.
TEST(StateChanged, AnImportOfNoRulesReplacesAKeptStateOfAnotherType) {
    InProcessHost host;
    const auto doc = j::document(
        {j::rule(j::output(j::protocol(j::justStatus(192), j::value(1))), j::onLoad())});
    const LV2_URID chunk = host.map(LV2_ATOM__Chunk);
    ASSERT_EQ(host.InProcessPlugin::restore(doc.data(), doc.size(), chunk, LV2_STATE_IS_POD),
              LV2_STATE_SUCCESS);
    EXPECT_NE(host.controller().audioUnit->stateReadFailure()->reason.find(
                  "stored as a value of another type"),
              std::string::npos);
    EXPECT_EQ(host.run(), (std::vector<std::string>{})); // no rule runs, nothing told

    host.controller().sendRulesToAudioUnit({});
    EXPECT_EQ(host.run(), (std::vector<std::string>{}));
    auto saved = host.saveValue();
    EXPECT_EQ(saved.bytes, doc);
    EXPECT_EQ(saved.type, chunk);
    EXPECT_EQ(saved.flags, std::uint32_t(LV2_STATE_IS_POD));

    host.controller().sendImportedRulesToAudioUnit({});
    EXPECT_EQ(host.run(), (std::vector<std::string>{"StateChanged"}));
    EXPECT_EQ(host.save(), std::optional<std::string>(R"({"rules":[]})"));
    host.controller().sendImportedRulesToAudioUnit({}); // nothing left to replace
    EXPECT_EQ(host.run(), (std::vector<std::string>{}));
}

// Each entry point made to throw: the host sees a plain failure value (or none), never
// the exception, and the instance goes on working.
const char* faultyEntry = "";
void throwAt(const char* entry) {
    if (std::strcmp(entry, faultyEntry) == 0) throw std::runtime_error("injected");
}

TEST(EntryPoints, NoExceptionLeavesThePlugin) {
    entryFault().store(throwAt);
    InProcessHost host;
    const LV2_Descriptor* d = host.descriptor();
    const auto doc = j::document({j::rule(j::output(j::sysEx({1})),
                                          j::voice(j::noteOn(j::any()), j::any(), "EatMatching"))});

    faultyEntry = "instantiate";
    EXPECT_EQ(d->instantiate(d, 48000, "", host.features()), nullptr);

    faultyEntry = "run";
    host.run(); // the output is left an empty, well-formed sequence
    EXPECT_EQ(host.output()->atom.type, host.map(LV2_ATOM__Sequence));
    EXPECT_EQ(host.output()->atom.size, sizeof(LV2_Atom_Sequence_Body));
    EXPECT_EQ(static_cast<Plugin*>(host.handle())->runFailures(), 1u);

    for (const char* entry : {"connect_port", "activate", "deactivate"}) {
        faultyEntry = entry;
        d->connect_port(host.handle(), 5, nullptr);
        d->activate(host.handle());
        d->deactivate(host.handle());
    }
    faultyEntry = "";
    LV2_Handle other = d->instantiate(d, 48000, "", host.features());
    ASSERT_NE(other, nullptr);
    faultyEntry = "cleanup";
    d->cleanup(other); // still freed (the sanitizer builds would see a leak)
    faultyEntry = "restore";
    host.restore(doc); // refused, nothing changed
    EXPECT_TRUE(host.controller().audioUnit->copyRules().empty());
    faultyEntry = "save";
    const auto* state =
        static_cast<const LV2_State_Interface*>(d->extension_data(LV2_STATE__interface));
    EXPECT_EQ(state->save(
                  host.handle(),
                  [](LV2_State_Handle, std::uint32_t, const void*, std::size_t, std::uint32_t,
                     std::uint32_t) { return LV2_STATE_SUCCESS; },
                  nullptr, 0, nullptr),
              LV2_STATE_ERR_UNKNOWN);

    faultyEntry = "";
    d->activate(host.handle());
    host.restore(doc);
    EXPECT_EQ(host.run(), (std::vector<std::string>{})); // runs again
    entryFault().store(nullptr);
}

TEST(StateChanged, ControllerWithoutAUnitDoesNothing) {
    editor::AudioUnitViewController controller;
    bool told = false;
    controller.rulesDidChange = [&] { told = true; };
    controller.sendRulesToAudioUnit(
        rules(j::document({j::rule(j::output(j::sysEx({})), j::onLoad())})));
    controller.reloadRules();
    EXPECT_FALSE(told);
    EXPECT_TRUE(controller.model.rules().empty());
}

TEST(ViewController, CreatesTheUnitAndReloadsItsRulesIntoTheModel) {
    editor::AudioUnitViewController controller;
    platform::AUError error;
    auto unit = controller.createAudioUnitWithComponentDescription(
        platform::AudioComponentDescription{platform::kAudioUnitType_MIDIProcessor, 1, 2, 0, 0},
        &error);
    ASSERT_TRUE(unit);
    EXPECT_EQ(controller.audioUnit, unit);
    controller.sendRulesToAudioUnit(
        rules(j::document({j::rule(j::output(j::sysEx({1})), j::onLoad(), "A"),
                           j::rule(j::output(j::sysEx({2})), j::onLoad(), "B")})));
    controller.reloadRules();
    ASSERT_EQ(controller.model.rules().size(), 2U);
    EXPECT_NE(controller.model.rules()[0].id, controller.model.rules()[1].id);

    editor::AudioUnitViewController failing;
    EXPECT_FALSE(failing.createAudioUnitWithComponentDescription(
        platform::AudioComponentDescription{}, &error));
    EXPECT_FALSE(failing.audioUnit);
    EXPECT_NE(error.code, 0);
}

} // namespace
} // namespace tessivane::lv2
