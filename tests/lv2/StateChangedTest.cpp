// The plug-in's own side of state:StateChanged, driven in-process through its
// descriptor: the editor's rule writes are stood in for by calling the view
// controller's callback directly.
#include "RuleJSON.hpp"
#include "editor/AudioUnitViewController.hpp"
#include "lv2/Descriptor.hpp"
#include "lv2/EntryFault.hpp"
#include "lv2/Plugin.hpp"
#include "model/RuleCoding.hpp"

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

namespace j = test::json;

class InProcessHost {
  public:
    InProcessHost() {
        mapFeature_ = {
            this, [](LV2_URID_Map_Handle h, const char* uri) {
                auto& ids = static_cast<InProcessHost*>(h)->ids_;
                return ids.try_emplace(uri, static_cast<LV2_URID>(ids.size() + 1)).first->second;
            }};
        feature_ = {LV2_URID__map, &mapFeature_};
        const LV2_Feature* features[] = {&feature_, nullptr};
        d_ = effectDescriptor();
        h_ = d_->instantiate(d_, 48000, "", features);
        in_.atom = {sizeof(LV2_Atom_Sequence_Body), map(LV2_ATOM__Sequence)};
        in_.body = {0, 0};
        out_.resize(4096);
        d_->connect_port(h_, 0, &in_);
        d_->connect_port(h_, 1, out_.data());
        d_->activate(h_);
    }
    ~InProcessHost() { d_->cleanup(h_); }

    LV2_URID map(const char* uri) { return mapFeature_.map(this, uri); }
    editor::AudioUnitViewController& controller() { return static_cast<Plugin*>(h_)->controller(); }

    // Object types of what one cycle wrote (MIDI events as "midi").
    std::vector<std::string> run(std::uint32_t capacity = 4096 * 8 - sizeof(LV2_Atom)) {
        auto* seq = reinterpret_cast<LV2_Atom_Sequence*>(out_.data());
        seq->atom = {capacity, map(LV2_ATOM__Chunk)};
        d_->run(h_, 64);
        std::vector<std::string> kinds;
        LV2_ATOM_SEQUENCE_FOREACH(seq, ev) {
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

    void restore(const std::string& doc) {
        const auto* iface =
            static_cast<const LV2_State_Interface*>(d_->extension_data(LV2_STATE__interface));
        struct Source {
            InProcessHost* host;
            const std::string* doc;
        } source{this, &doc};
        auto retrieve = [](LV2_State_Handle h, std::uint32_t key, std::size_t* size,
                           std::uint32_t* type, std::uint32_t* flags) -> const void* {
            auto* s = static_cast<Source*>(h);
            if (key != s->host->map(kStateURI)) {
                return nullptr;
            }
            *size = s->doc->size() + 1;
            *type = s->host->map(LV2_ATOM__String);
            *flags = LV2_STATE_IS_POD;
            return s->doc->c_str();
        };
        const LV2_Feature* none[] = {nullptr};
        iface->restore(h_, retrieve, &source, 0, none);
    }

    const LV2_Descriptor* descriptor() const { return d_; }
    LV2_Handle handle() const { return h_; }
    const LV2_Feature* const* features() const { return featureList_; }
    const LV2_Atom_Sequence* output() const {
        return reinterpret_cast<const LV2_Atom_Sequence*>(out_.data());
    }

  private:
    const LV2_Feature* featureList_[2] = {&feature_, nullptr};
    std::map<std::string, LV2_URID> ids_;
    LV2_URID_Map mapFeature_{};
    LV2_Feature feature_{};
    const LV2_Descriptor* d_ = nullptr;
    LV2_Handle h_ = nullptr;
    LV2_Atom_Sequence in_{};
    std::vector<std::uint64_t> out_;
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
    EXPECT_TRUE(host.controller().audioUnit->processor.copyRules().empty());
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
