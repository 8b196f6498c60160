// The view controller without a window: the one-time connection in both orders and
// from another thread, rules and send requests from the editor reaching the engine,
// log records and restored state from the engine reaching the editor model, and a
// controller that goes while the render thread still logs.

#include "editor/controller/AudioUnitViewController.hpp"

#include "audio_unit/UnitHarness.hpp"
#include "editor/Fixtures.hpp"
#include "editor/views/TessivaneView.hpp"
#include "platform/dispatch/MainQueue.hpp"
#include "support/ScriptedDialogs.hpp"
#include "support/ui/Headless.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace tessivane::editor {
namespace {

using namespace fixtures;
using audio_unit::testing::midiEvent;
using audio_unit::testing::testDescription;
using platform::mainQueue;

const Rule noteRule = rule(
    protocol(StatusV2::noteOn, channelValue(1), byteValue(60), byteValue(100)), onLoad(), "note");
// The editor would add a bank select to it: its row keeps the stored rule.
const Rule programRule =
    rule(protocol(StatusV2::programChange, channelValue(2), byteValue(3), std::nullopt), onLoad(),
         "program");

struct Sent {
    std::int64_t time;
    model::Bytes bytes;
    bool operator==(const Sent&) const = default;
};

struct ViewController : ::testing::Test {
    std::shared_ptr<AudioUnitViewController> controller =
        std::make_shared<AudioUnitViewController>();
    std::mutex sentMutex;
    std::vector<Sent> sent;
    platform::AUInternalRenderBlock render;

    void SetUp() override {
        mainQueue().drain(); // nothing left over from another test
        mainQueue().setMainThread(std::this_thread::get_id());
    }
    void TearDown() override { mainQueue().drain(); }

    // The unit as the host holds it (the controller holds it only as the editor may use it).
    std::shared_ptr<audio_unit::MIDITessivaneAUAudioUnit> unit;

    std::shared_ptr<audio_unit::MIDITessivaneAUAudioUnit> create() {
        platform::AUError error;
        unit = controller->createAudioUnitWithComponentDescription(testDescription, &error);
        return unit;
    }
    // The host's side of rendering: records what the unit sends.
    void host() {
        unit->setMIDIOutputEventBlock([this](platform::AUEventSampleTime t, std::uint8_t,
                                             std::int64_t length, const std::uint8_t* bytes) {
            std::lock_guard lock(sentMutex);
            sent.push_back(Sent{t, model::Bytes(bytes, bytes + length)});
            return platform::noErr;
        });
        render = unit->internalRenderBlock();
    }
    platform::OSStatus cycle(std::int64_t now, std::vector<platform::AURenderEvent> events = {}) {
        const platform::AudioTimeStamp stamp{double(now)};
        platform::AudioUnitRenderActionFlags flags = 0;
        return render(&flags, &stamp, 64, 0, nullptr, platform::linkRenderEvents(events), nullptr);
    }
    void setEngineRules(std::vector<Rule> rules) {
        auto& p = unit->processor;
        p.setRules(std::move(rules));
    }
    std::vector<Rule> engineRules() {
        auto& p = unit->processor;
        return p.dispatchQueue.sync([&] { return p.rules(); });
    }
    // What a host does for each opening of the editor: the last controller goes, and a
    // new one for the same unit loads its view.
    void reopenWithANewController() {
        controller.reset();
        controller = std::make_shared<AudioUnitViewController>();
        controller->audioUnit = unit;
        ASSERT_TRUE(controller->loadViewIfNeeded());
    }
    static std::vector<std::int64_t> times(const EventLog& log) {
        std::vector<std::int64_t> result;
        for (const auto& entry : log)
            result.push_back(entry.timestamp);
        return result;
    }
    bool connected() {
        return !controller->needsConnection && unit->hasLogInput() && unit->hasLogOutput() &&
               controller->observer && controller->parameterObserverToken;
    }
};

TEST_F(ViewController, UnitFirstConnectsWhenTheViewLoadsWithTheEngineRules) {
    ASSERT_TRUE(create());
    setEngineRules({noteRule, programRule});
    EXPECT_TRUE(controller->needsConnection);
    EXPECT_FALSE(unit->hasLogInput());
    EXPECT_TRUE(controller->model.rules().empty());

    ASSERT_TRUE(controller->loadViewIfNeeded());
    EXPECT_TRUE(connected());
    ASSERT_EQ(controller->model.rules().size(), 2u);
    EXPECT_NE(controller->model.rules()[0].id, controller->model.rules()[1].id);
    EXPECT_EQ(toRules(controller->model.rules()), (std::vector<Rule>{noteRule, programRule}));

    // Once: a second call keeps the rows (and their identities).
    const RuleList rows = controller->model.rules();
    controller->connectAudioUnit();
    controller->viewDidLoad();
    EXPECT_EQ(controller->model.rules(), rows);
}

TEST_F(ViewController, ViewFirstConnectsWhenTheUnitIsCreatedOnTheMainThread) {
    ASSERT_TRUE(controller->loadViewIfNeeded());
    EXPECT_TRUE(controller->needsConnection);
    ASSERT_TRUE(create());
    EXPECT_TRUE(connected());
    EXPECT_EQ(mainQueue().pending(), 0u);
}

TEST_F(ViewController, CreationOffTheMainThreadConnectsOnTheMainQueueOrWhenTheViewLoads) {
    // View loaded: the posted step connects.
    ASSERT_TRUE(controller->loadViewIfNeeded());
    std::thread([&] { ASSERT_TRUE(create()); }).join();
    EXPECT_TRUE(controller->needsConnection);
    mainQueue().drain();
    EXPECT_TRUE(connected());

    // View not yet loaded: viewDidLoad connects, and the posted step then does nothing.
    auto other = std::make_shared<AudioUnitViewController>();
    std::shared_ptr<audio_unit::MIDITessivaneAUAudioUnit> otherUnit;
    std::thread([&] {
        otherUnit = other->createAudioUnitWithComponentDescription(testDescription, nullptr);
        otherUnit->processor.setRules({noteRule});
    }).join();
    mainQueue().drain(); // the view is not loaded yet: nothing
    EXPECT_TRUE(other->needsConnection);
    std::thread([&] {
        ASSERT_TRUE(other->createAudioUnitWithComponentDescription(testDescription, nullptr));
    }).join();
    ASSERT_TRUE(other->loadViewIfNeeded());
    EXPECT_FALSE(other->needsConnection);
    const RuleList rows = other->model.rules();
    mainQueue().drain();
    EXPECT_EQ(other->model.rules(), rows);
}

TEST_F(ViewController, ACreationFailureReachesTheHostAndLeavesNoUnit) {
    platform::AUError error;
    EXPECT_FALSE(controller->createAudioUnitWithComponentDescription({}, &error));
    EXPECT_EQ(error.code, platform::kAudioComponentErr_InvalidComponentID);
    EXPECT_FALSE(controller->audioUnit);
    ASSERT_TRUE(controller->loadViewIfNeeded());
    // The editor's callbacks do nothing without a unit; the model still changes.
    controller->sendRulesToAudioUnit({noteRule});
    controller->sendInstantMessage(noteRule.output.message);
    controller->reloadRules();
    EXPECT_TRUE(controller->needsConnection);
}

TEST_F(ViewController, RulesAddedInTheEditorReachTheProcessorAndSendNowTheNextRender) {
    ASSERT_TRUE(create());
    host();
    int changes = 0;
    controller->rulesDidChange = [&] { ++changes; };
    ASSERT_TRUE(controller->loadViewIfNeeded());
    platform::ui::Headless ui(ImVec2(500, 250));
    ui.setView([&] { controller->rootView()->draw(); });
    ui.settle();

    const auto before = ui.context().elementsNamed("Note On").size();
    ui.click(ui.center("Add new"));
    auto options = ui.context().elementsNamed("Note On");
    ASSERT_GT(options.size(), before);
    ui.click(options.back()->rect.GetCenter());
    ASSERT_EQ(controller->model.rules().size(), 1u);
    EXPECT_EQ(engineRules(), toRules(controller->model.rules()));
    EXPECT_EQ(changes, 1);

    // "Send": the message (note 60, velocity 64 on channel 1) at the next buffer's first sample.
    ASSERT_EQ(cycle(0), platform::noErr); // the on-load rule fires here
    sent.clear();
    auto sends = ui.context().elementsNamed("MyTextButton:Send");
    ASSERT_EQ(sends.size(), 1u);
    ui.click(sends[0]->rect.GetCenter());
    EXPECT_TRUE(sent.empty());
    ASSERT_EQ(cycle(640), platform::noErr);
    EXPECT_EQ(sent, (std::vector<Sent>{{640, {0x90, 60, 64}}}));
}

// While the host renders nothing, "Send" can fill what may wait for it (a few large
// system-exclusive messages do): the press that does not fit says so in the alert, and
// once a cycle has taken the waiting messages "Send" works again.
TEST_F(ViewController, ASendThatNothingCanTakeShowsTheAlert) {
    ASSERT_TRUE(create());
    host();
    setEngineRules({rule(sysexOut(model::Bytes(300'000, 0x11)))});
    ASSERT_EQ(cycle(0), platform::noErr); // the on-load pass, before any Send
    ASSERT_TRUE(controller->loadViewIfNeeded());
    platform::ui::Headless ui(ImVec2(500, 250));
    ui.setView([&] { controller->rootView()->draw(); });
    ui.settle();
    auto pressSend = [&] {
        const auto sends = ui.context().elementsNamed("MyTextButton:Send");
        ASSERT_EQ(sends.size(), 1u);
        ui.click(sends[0]->rect.GetCenter());
    };
    for (int i = 0; i < 3; ++i) {
        pressSend();
        EXPECT_EQ(ui.element("Error"), nullptr) << "press " << i + 1;
    }
    pressSend(); // a fourth does not fit beside the three waiting
    ASSERT_NE(ui.element("Error"), nullptr);
    EXPECT_NE(ui.element("The message was not sent: too much is waiting for the host to play "
                         "it. Start the host's audio, then press \"Send\" again."),
              nullptr);
    ui.click(ui.center("OK"));

    sent.clear();
    ASSERT_EQ(cycle(512), platform::noErr);
    EXPECT_EQ(sent.size(), 3u);
    pressSend();
    EXPECT_EQ(ui.element("Error"), nullptr);
    ASSERT_EQ(cycle(1024), platform::noErr);
    EXPECT_EQ(sent.size(), 4u);
}

// A message larger than all that may wait can never be sent by "Send", however long the
// host renders: the alert says so, not that starting the audio would help.
TEST_F(ViewController, ASendLargerThanAllThatMayWaitSaysItCanNeverBeSent) {
    ASSERT_TRUE(create());
    host();
    setEngineRules({rule(sysexOut(model::Bytes(engine::InstantMessageQueue::byteCapacity, 0x11)))});
    ASSERT_EQ(cycle(0), platform::noErr);
    ASSERT_TRUE(controller->loadViewIfNeeded());
    platform::ui::Headless ui(ImVec2(500, 250));
    ui.setView([&] { controller->rootView()->draw(); });
    ui.settle();
    const auto sends = ui.context().elementsNamed("MyTextButton:Send");
    ASSERT_EQ(sends.size(), 1u);
    ui.click(sends[0]->rect.GetCenter());
    ASSERT_NE(ui.element("Error"), nullptr);
    EXPECT_NE(ui.element("The message was not sent: it is larger than all that may wait for the "
                         "host to play it, so \"Send\" can never send it."),
              nullptr);
    ui.click(ui.center("OK"));
    sent.clear();
    ASSERT_EQ(cycle(512), platform::noErr);
    EXPECT_TRUE(sent.empty());
}

TEST_F(ViewController, AReloadEchoedBackKeepsEveryRuleAndIsNoChange) {
    ASSERT_TRUE(create());
    setEngineRules({programRule, noteRule});
    int changes = 0;
    controller->rulesDidChange = [&] { ++changes; };
    ASSERT_TRUE(controller->loadViewIfNeeded());
    // What the root view hands back after the reload.
    controller->sendRulesToAudioUnit(toRules(controller->model.rules()));
    EXPECT_EQ(engineRules(), (std::vector<Rule>{programRule, noteRule}));
    EXPECT_EQ(changes, 0);
    controller->sendRulesToAudioUnit({noteRule});
    EXPECT_EQ(changes, 1);
}

TEST_F(ViewController, ARestoreAnnouncedFromAnotherThreadReloadsTheModelOnce) {
    ASSERT_TRUE(create());
    ASSERT_TRUE(controller->loadViewIfNeeded());
    auto source = platform::AUAudioUnit::instantiate<audio_unit::MIDITessivaneAUAudioUnit>(
        testDescription, 0, nullptr);
    source->processor.setRules({noteRule, programRule});
    const auto state = source->fullState();
    std::thread([&] {
        unit->setFullState(state);
        unit->setFullState(state); // two announcements, one reload
    }).join();
    EXPECT_TRUE(controller->model.rules().empty());
    EXPECT_EQ(mainQueue().pending(), 1u);
    mainQueue().drain();
    EXPECT_EQ(toRules(controller->model.rules()), (std::vector<Rule>{noteRule, programRule}));
}

// A project whose rules cannot be read: the editor's echo of the empty list it reloads
// keeps the document for saving, the reason shows in the alert once (also when the
// editor opens later), and the first real edit sets the rules anew.
TEST_F(ViewController, AnUnreadableRestoreIsShownOnceAndKeptUntilAnEdit) {
    ASSERT_TRUE(create());
    const std::string text = R"({"rules":[{"name":"new","trigger":{"Someday":{}}}]})";
    unit->setFullState(platform::AUStateDictionary{
        {"midi-tessivane-state", platform::AUStateData(text.begin(), text.end())}});
    auto saved = [&] {
        const auto state = unit->fullState();
        const auto& data = std::get<platform::AUStateData>(state->at("midi-tessivane-state"));
        return std::string(data.begin(), data.end());
    };
    ASSERT_EQ(saved(), text);

    ASSERT_TRUE(controller->loadViewIfNeeded()); // opens after the restore
    platform::ui::Headless ui(ImVec2(500, 250));
    ui.setView([&] { controller->rootView()->draw(); });
    ui.settle();
    controller->sendRulesToAudioUnit({}); // the root view's echo of the reload
    EXPECT_EQ(saved(), text);
    ASSERT_NE(ui.element("Error"), nullptr);
    EXPECT_NE(ui.element(controller->audioUnit->stateReadFailure()->reason), nullptr);
    ui.click(ui.center("OK"));
    EXPECT_EQ(ui.element("Error"), nullptr);

    // Reopened, and the same restore announced again: nothing new to tell.
    controller->closeView();
    ASSERT_TRUE(controller->loadViewIfNeeded());
    mainQueue().drain();
    ui.settle();
    EXPECT_EQ(ui.element("Error"), nullptr);

    // A second unreadable restore while open is told again, through the reload.
    unit->setFullState(unit->fullState());
    mainQueue().drain();
    ui.settle();
    EXPECT_NE(ui.element("Error"), nullptr);
    ui.click(ui.center("OK"));

    controller->sendRulesToAudioUnit({noteRule});
    EXPECT_NE(saved(), text);
    EXPECT_FALSE(controller->audioUnit->stateReadFailure());
}

// After a restore that could not be read, the editor's list is empty, so an empty rule
// file leaves it as it was; the import still replaces the kept text, and the host is
// told once.
TEST_F(ViewController, AnEmptyRuleFileImportedAfterAnUnreadableRestoreReplacesTheKeptText) {
    ASSERT_TRUE(create());
    const std::string text = R"({"rules":[{"name":"new","trigger":{"Someday":{}}}]})";
    unit->setFullState(platform::AUStateDictionary{
        {"midi-tessivane-state", platform::AUStateData(text.begin(), text.end())}});
    int changes = 0;
    controller->rulesDidChange = [&] { ++changes; };
    auto saved = [&] {
        const auto state = unit->fullState();
        const auto& data = std::get<platform::AUStateData>(state->at("midi-tessivane-state"));
        return std::string(data.begin(), data.end());
    };
    const std::string path =
        ::testing::TempDir() + "empty-rules-" + std::to_string(::getpid()) + ".json";
    std::ofstream(path) << R"({"rules":[]})";

    ASSERT_TRUE(controller->loadViewIfNeeded());
    auto dialogs = std::make_shared<testsupport::ScriptedDialogs>();
    platform::ui::Headless ui(ImVec2(500, 250));
    ui.setView([&] {
        platform::ui::withEnvironment<platform::ui::FileDialogsKey>(
            dialogs, [&] { controller->rootView()->draw(); });
    });
    ui.settle();
    ui.click(ui.center("OK")); // the alert that tells why the rules could not be read
    EXPECT_EQ(saved(), text);

    dialogs->pick(path);
    ui.click(ui.center("icon-import"));
    // The file is read on a thread of its own while frames go on.
    for (int frame = 0; frame < 2000 && changes == 0; ++frame) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ui.step();
    }
    ui.settle();
    std::remove(path.c_str());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(saved(), R"({"rules":[]})");
    EXPECT_FALSE(controller->audioUnit->stateReadFailure());
    EXPECT_EQ(ui.element("Error"), nullptr);
}

TEST_F(ViewController, LogRecordsArriveInOrderAndTheNewestHundredAreKept) {
    ASSERT_TRUE(create());
    host();
    ASSERT_TRUE(controller->loadViewIfNeeded());
    constexpr int cycles = 150;
    std::thread renderThread([&] {
        for (int i = 0; i < cycles; ++i) {
            const std::uint8_t note = static_cast<std::uint8_t>(i % 128);
            cycle(i * 64, {midiEvent(i * 64 + 1, {0x90, note, 1})});
        }
    });
    // The editor's idle calls drain while the render thread runs, as an open editor's do.
    std::atomic<bool> rendering{true};
    std::thread watcher([&] {
        renderThread.join();
        rendering = false;
    });
    while (rendering.load()) {
        controller->idleView();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    watcher.join();
    controller->idleView();
    for (const EventLog* log : {&controller->model.inLog(), &controller->model.outLog()}) {
        ASSERT_EQ(log->count(), 100);
        for (int k = 0; k < 100; ++k) {
            const int i = cycles - 100 + k;
            EXPECT_EQ((*log)[k].timestamp, i * 64 + 1) << k;
        }
    }
}

TEST_F(ViewController, AClosedEditorCostsNoRecordAndAReopenedOneLogsAgain) {
    ASSERT_TRUE(create());
    host();
    ASSERT_TRUE(controller->loadViewIfNeeded());
    cycle(0, {midiEvent(1, {0x80, 1, 0})});
    controller->closeView();
    for (int i = 1; i < 300; ++i)
        cycle(i * 64, {midiEvent(i * 64, {0x80, 1, 0})});
    EXPECT_EQ(mainQueue().pending(), 0u);        // nothing travels through the main queue
    ASSERT_TRUE(controller->loadViewIfNeeded()); // reopened: same model, no second connection
    // The record made before the editor closed is still there; none made while closed.
    EXPECT_EQ(controller->drainLogs(), 2u);
    cycle(300 * 64, {midiEvent(300 * 64, {0x80, 2, 0})});
    EXPECT_EQ(controller->drainLogs(), 2u);
    for (const EventLog* log : {&controller->model.inLog(), &controller->model.outLog()}) {
        ASSERT_EQ(log->count(), 2);
        EXPECT_EQ((*log)[0].timestamp, 1);
        EXPECT_EQ((*log)[1].timestamp, 300 * 64);
    }
}

// Each opening in a host makes a new controller: it shows what the last one showed
// (records still in the rings when it went included), then what passes while it is open;
// nothing is logged while no editor is open, a reopen of the same controller adds
// nothing twice, and a cleared log stays cleared.
TEST_F(ViewController, ANewControllerShowsTheLogsTheLastOneShowed) {
    ASSERT_TRUE(create());
    host();
    ASSERT_TRUE(controller->loadViewIfNeeded());
    cycle(0, {midiEvent(1, {0x90, 60, 1})});
    controller->idleView();
    cycle(64, {midiEvent(65, {0x90, 61, 1})}); // not drained before the close
    controller.reset();
    cycle(128, {midiEvent(129, {0x80, 60, 0})}); // no editor open
    reopenWithANewController();
    const std::vector<std::int64_t> before{1, 65};
    EXPECT_EQ(times(controller->model.inLog()), before);
    EXPECT_EQ(times(controller->model.outLog()), before);
    cycle(192, {midiEvent(193, {0x80, 61, 0})});
    controller->idleView();
    controller->closeView();
    ASSERT_TRUE(controller->loadViewIfNeeded());
    controller->idleView();
    const std::vector<std::int64_t> after{1, 65, 193};
    EXPECT_EQ(times(controller->model.inLog()), after);
    reopenWithANewController();
    EXPECT_EQ(times(controller->model.inLog()), after);
    EXPECT_EQ(times(controller->model.outLog()), after);

    // The panel's clear button, as a person presses it.
    platform::ui::Headless ui(ImVec2(500, 250));
    ui.setView([&] { controller->rootView()->draw(); });
    ui.settle();
    ui.click(ui.center("icon-arrow-up"));
    ui.click(ui.center("icon-clear"));
    ASSERT_TRUE(controller->model.inLog().empty());
    reopenWithANewController();
    EXPECT_TRUE(controller->model.inLog().empty());
    EXPECT_TRUE(controller->model.outLog().empty());
}

// The alert about rules that could not be read comes once per such restore, whichever
// controller shows it; one that never loaded its view has shown nothing.
TEST_F(ViewController, ANewControllerDoesNotShowTheAlertAnEarlierOneShowed) {
    ASSERT_TRUE(create());
    const std::string text = R"({"rules":[{"name":"new","trigger":{"Someday":{}}}]})";
    const platform::AUStateDictionary unreadable{
        {"midi-tessivane-state", platform::AUStateData(text.begin(), text.end())}};
    unit->setFullState(unreadable);
    controller->showStateReadFailure(); // no view: not shown
    controller.reset();
    mainQueue().drain();

    platform::ui::Headless ui(ImVec2(500, 250));
    ui.setView([&] { controller->rootView()->draw(); });
    auto alertOnOpening = [&] {
        reopenWithANewController();
        mainQueue().drain();
        ui.settle();
        const bool shown = ui.element("Error") != nullptr;
        if (shown) ui.click(ui.center("OK"));
        return shown;
    };
    EXPECT_TRUE(alertOnOpening());
    EXPECT_FALSE(alertOnOpening());
    EXPECT_FALSE(alertOnOpening());
    controller.reset();
    unit->setFullState(unreadable); // restored again while no editor is open
    EXPECT_TRUE(alertOnOpening());
    EXPECT_FALSE(alertOnOpening());
}

TEST_F(ViewController, DestroyedWhileTheRenderThreadStillLogs) {
    ASSERT_TRUE(create());
    host();
    ASSERT_TRUE(controller->loadViewIfNeeded());
    std::atomic<bool> stop{false};
    std::atomic<int> rendered{0};
    std::thread renderThread([&] {
        for (std::int64_t i = 0; !stop.load(); ++i) {
            cycle(i * 64, {midiEvent(i * 64, {0x90, 60, 100})});
            ++rendered;
        }
    });
    while (rendered.load() < 50)
        std::this_thread::yield();
    std::weak_ptr<AudioUnitViewController> weak = controller;
    controller.reset();
    EXPECT_TRUE(weak.expired());
    const int at = rendered.load();
    while (rendered.load() < at + 50)
        std::this_thread::yield();
    // An announcement after the controller went posts nothing that reaches it.
    unit->setFullState(unit->fullState());
    stop = true;
    renderThread.join();
    mainQueue().drain();
    EXPECT_FALSE(unit->hasLogInput());
    EXPECT_FALSE(unit->hasLogOutput());
}

} // namespace
} // namespace tessivane::editor
