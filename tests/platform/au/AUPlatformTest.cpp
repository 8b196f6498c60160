/*
 * Exercises the audio-unit platform layer through a minimal subclass. The tests cover
 * instantiation and its error reporting, the render-resource flag, how full state merges host keys
 * with the unit's own type key, and observation tokens that can outlive the unit. They also cover
 * bus format checks, parameter-tree observers, and render-event factories with their linking. Two
 * ObserverList tests set the threading rules for removal: remove() waits for another thread's
 * running notification that holds the observer, and removal from inside a notification must never
 * deadlock, even when two threads each remove what the other is running.
 */
#include "platform/au/AUAudioUnit.hpp"
#include "platform/au/ObserverList.hpp"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <latch>
#include <memory>
#include <thread>
#include <vector>

using namespace tessivane::platform;

namespace {

// Every successful instantiation below uses this description of a MIDI processor.
const AudioComponentDescription description{kAudioUnitType_MIDIProcessor, fourCharCode("test"),
                                            fourCharCode("Demo"), 0, 0};

// The smallest unit: the base class with a render block that does nothing.
class PlainUnit : public AUAudioUnit {
  public:
    using AUAudioUnit::announceAllParameterValuesChange;
    using AUAudioUnit::AUAudioUnit;
    // The block ignores every argument and reports noErr, so the unit can be instantiated without
    // any processing code.
    AUInternalRenderBlock internalRenderBlock() override {
        return [](AudioUnitRenderActionFlags*, const AudioTimeStamp*, AUAudioFrameCount,
                  std::int64_t, AudioBufferList*, const AURenderEvent*,
                  const AURenderPullInputBlock*) { return noErr; };
    }
};

} // namespace

TEST(AUAudioUnit, InstantiateReportsTheInitializersError) {
    AUError error;
    // A value-initialized description is refused: the result is null, and the error carries the
    // OSStatus domain with the invalid-component-ID code.
    EXPECT_EQ(AUAudioUnit::instantiate<PlainUnit>(AudioComponentDescription{}, 0, &error), nullptr);
    EXPECT_EQ(error, (AUError{NSOSStatusErrorDomain, kAudioComponentErr_InvalidComponentID}));

    auto unit = AUAudioUnit::instantiate<PlainUnit>(description, 0, &error);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->componentDescription(), description);
    // A fresh unit has no input busses, its output bus array points back to the unit, and it has
    // no parameter tree.
    EXPECT_EQ(unit->inputBusses()->count(), 0u);
    EXPECT_EQ(&unit->outputBusses()->ownerAudioUnit(), unit.get());
    EXPECT_EQ(unit->parameterTree(), nullptr);
}

TEST(AUAudioUnit, RenderResourcesAllocateAndDeallocate) {
    auto unit = AUAudioUnit::instantiate<PlainUnit>(description, 0, nullptr);
    EXPECT_FALSE(unit->renderResourcesAllocated());
    // An empty optional means the allocation succeeded; the flag follows allocate and deallocate.
    EXPECT_EQ(unit->allocateRenderResources(), std::nullopt);
    EXPECT_TRUE(unit->renderResourcesAllocated());
    unit->deallocateRenderResources();
    EXPECT_FALSE(unit->renderResourcesAllocated());
}

TEST(AUAudioUnit, BaseFullStateKeepsForeignKeysAndItsIdentity) {
    auto unit = AUAudioUnit::instantiate<PlainUnit>(description, 0, nullptr);
    auto state = unit->fullState();
    ASSERT_TRUE(state);
    // The base state records the unit's own component type under the preset type key.
    EXPECT_EQ(std::get<std::int64_t>(state->at(kAUPresetTypeKey)),
              std::int64_t(kAudioUnitType_MIDIProcessor));

    // The host-note key is kept across calls, but the type value 1 given here is overwritten by
    // the unit's own type.
    unit->setFullState(
        AUStateDictionary{{"host-note", std::string("kept")}, {kAUPresetTypeKey, std::int64_t(1)}});
    unit->setFullState(std::nullopt); // none changes nothing
    state = unit->fullState();
    EXPECT_EQ(std::get<std::string>(state->at("host-note")), "kept");
    EXPECT_EQ(std::get<std::int64_t>(state->at(kAUPresetTypeKey)),
              std::int64_t(kAudioUnitType_MIDIProcessor));
}

TEST(AUAudioUnit, AllParameterValuesObservationLastsAsLongAsItsToken) {
    auto unit = AUAudioUnit::instantiate<PlainUnit>(description, 0, nullptr);
    int calls = 0;
    {
        auto token = unit->observeAllParameterValues([&] { ++calls; });
        unit->announceAllParameterValuesChange();
        EXPECT_EQ(calls, 1);
        // Observation follows the moved token. Only when the moved-to token is destroyed at the
        // end of the scope do announcements stop reaching the callback.
        auto moved = std::move(token);
        unit->announceAllParameterValuesChange();
        EXPECT_EQ(calls, 2);
    }
    unit->announceAllParameterValuesChange();
    EXPECT_EQ(calls, 2);

    auto survivor = unit->observeAllParameterValues([&] { ++calls; });
    // Destroying the unit first leaves the token invalid, and that token is still destroyed later,
    // at the end of the test.
    unit.reset(); // the unit may go first
    EXPECT_FALSE(survivor.isValid());
}

TEST(AUAudioUnit, BaseAcceptsEveryViewConfiguration) {
    auto unit = AUAudioUnit::instantiate<PlainUnit>(description, 0, nullptr);
    // The base unit returns the index of every configuration it is offered.
    EXPECT_EQ(unit->supportedViewConfigurations({{10, 10, false}, {0, 0, false}}),
              (std::set<std::size_t>{0, 1}));
}

TEST(AUAudioUnitBus, SetFormatRefusesWhatTheBusCannotCarry) {
    // The bus starts at 44100 Hz stereo with at most 8 channels. Among the cases, 2 and 8 channels
    // pass, while 9 channels, 0 channels and a zero sample rate are refused.
    AUAudioUnitBus bus(AVAudioFormat::standard(44100, 2));
    bus.setMaximumChannelCount(8);
    struct Case {
        AVAudioFormat format;
        bool accepted;
    };
    const std::vector<Case> cases{
        {AVAudioFormat::standard(48000, 2), true},  {AVAudioFormat::standard(48000, 8), true},
        {AVAudioFormat::standard(48000, 9), false}, {AVAudioFormat::standard(48000, 0), false},
        {AVAudioFormat::standard(0, 2), false},
    };
    for (const auto& c : cases) {
        // The format is captured before each attempt to check that a refused format leaves the bus
        // unchanged.
        const auto before = bus.format();
        const auto error = bus.setFormat(c.format);
        EXPECT_EQ(!error, c.accepted)
            << c.format.channelCount() << " ch at " << c.format.sampleRate();
        EXPECT_EQ(bus.format(), c.accepted ? c.format : before);
        if (error) {
            // Every refusal uses the single code for an unsupported format.
            EXPECT_EQ(error->code, kAudioUnitErr_FormatNotSupported);
        }
    }
}

TEST(AUParameterTree, ObserversHearValueChangesUntilRemoved) {
    auto gain = std::make_shared<AUParameter>("gain", "Gain", 7, 0.0f, 1.0f, 0.5f);
    auto tree = AUParameterTree::createTreeWithChildren({gain});
    EXPECT_EQ(tree->parameterWithAddress(7), gain);
    EXPECT_EQ(tree->parameterWithAddress(8), nullptr);

    std::vector<std::pair<AUParameterAddress, AUValue>> heard;
    auto token = tree->tokenByAddingParameterObserver(
        [&](AUParameterAddress a, AUValue v) { heard.emplace_back(a, v); });
    // A token returned for an added observer is expected to have a nonzero id.
    EXPECT_NE(token.id, 0u);
    gain->setValue(0.25f);
    tree->removeParameterObserver(token);
    // After the observer is removed, setting the value still updates the parameter, but nothing is
    // heard.
    gain->setValue(0.75f);
    EXPECT_EQ(heard, (std::vector<std::pair<AUParameterAddress, AUValue>>{{7, 0.25f}}));
    EXPECT_EQ(gain->value(), 0.75f);

    EXPECT_TRUE(AUParameterTree::createTreeWithChildren({})->allParameters().empty());
}

// Whoever removes an observer may unload its code right after: once remove() returns, a
// notification that another thread began before may neither call the observer nor still
// hold its copy.
TEST(ObserverList, RemovalWaitsForANotificationOfAnotherThreadThatHoldsTheObserver) {
    ObserverList<> list;
    std::atomic<bool> inside{false};
    std::atomic<bool> release{false};
    // This observer runs first and blocks inside the notification on the restore thread until
    // release is set.
    list.add([&] {
        inside = true;
        while (!release.load())
            std::this_thread::yield();
    });
    auto captured = std::make_shared<int>(0);
    const std::weak_ptr<int> alive = captured;
    std::atomic<int> calls{0};
    const auto id = list.add([&calls, captured] { ++calls; });
    // After this reset, the observer's copy is the only owner of the int. alive.expired()
    // therefore tells whether both the list and the running notification have dropped that copy.
    captured.reset();

    std::thread restore([&] { list.notify(); });
    while (!inside.load())
        std::this_thread::yield();
    std::atomic<bool> removed{false};
    bool releasedWhenRemoved = false;
    std::thread remover([&] {
        list.remove(id);
        releasedWhenRemoved = alive.expired();
        removed = true;
    });
    // The remover gets time to return early if remove() failed to wait for the blocked
    // notification.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(removed.load()) << "returned while a notification still held the observer";
    release = true;
    remover.join();
    restore.join();
    EXPECT_TRUE(releasedWhenRemoved);
    EXPECT_EQ(calls.load(), 1); // the running notification still calls it, before remove returns
    list.notify();
    EXPECT_EQ(calls.load(), 1);
    // Only the blocking observer remains.
    EXPECT_EQ(list.size(), 1u);
}

// Observers that remove themselves or others from inside a notification: on the same
// thread, and on two threads at once whose notifications each hold what the other
// removes (waiting for each other would never end).
TEST(ObserverList, RemovalFromInsideANotificationNeverDeadlocks) {
    ObserverList<> list;
    // The ids are declared before add() so the lambdas, capturing by reference, read the assigned
    // values when they run.
    std::uint64_t self = 0;
    std::uint64_t other = 0;
    int otherCalls = 0;
    self = list.add([&] {
        list.remove(self);
        list.remove(other);
    });
    other = list.add([&] { ++otherCalls; });
    // The first notify lets self remove both entries; other may or may not still run in that pass,
    // hence at most one call. The second notify finds no observers.
    list.notify();
    list.notify();
    EXPECT_EQ(list.size(), 0u);
    EXPECT_LE(otherCalls, 1);

    ObserverList<int> crossed;
    // The latch holds both threads inside their observers at once. notify(0) waits inside ids[0],
    // and notify(1) passes ids[0] and waits inside ids[1]. Each thread then removes the observer
    // the other one is running, so a remove() that waited on other threads' notifications would
    // never return.
    std::latch bothInside(2);
    std::uint64_t ids[2] = {0, 0};
    ids[0] = crossed.add([&](int thread) {
        if (thread != 0) return;
        bothInside.arrive_and_wait();
        crossed.remove(ids[1]);
    });
    ids[1] = crossed.add([&](int thread) {
        if (thread != 1) return;
        bothInside.arrive_and_wait();
        crossed.remove(ids[0]);
    });
    std::thread first([&] { crossed.notify(0); });
    std::thread second([&] { crossed.notify(1); });
    first.join();
    second.join();
    EXPECT_EQ(crossed.size(), 0u);
}

TEST(AURenderEvent, FactoriesFillHeaderAndPayload) {
    const std::array<std::uint8_t, 5> sysex{0xF0, 1, 2, 3, 0xF7};
    std::array<AURenderEvent, 3> events{
        AURenderEvent::makeMIDI(10, 3, std::array<std::uint8_t, 3>{0x90, 60, 100}),
        AURenderEvent::makeSysEx(11, 0, sysex),
        AURenderEvent::makeMIDI(12, 0, sysex), // too long for a plain event: three bytes kept
    };
    // Linking chains the array in order through head.next and returns the first event; the last
    // event's next is null, and an empty span gives null.
    const AURenderEvent* head = linkRenderEvents(events);
    ASSERT_EQ(head, &events[0]);
    EXPECT_EQ(head->head.eventType, AURenderEventType::MIDI);
    EXPECT_EQ(head->MIDI.eventSampleTime, 10);
    EXPECT_EQ(head->MIDI.cable, 3);
    EXPECT_EQ(head->MIDI.length, 3);
    EXPECT_EQ(head->head.next->head.eventType, AURenderEventType::MIDISysEx);
    EXPECT_EQ(head->head.next->sysEx.length, 5u);
    EXPECT_EQ(events[2].MIDI.length, 5);
    EXPECT_EQ(events[2].MIDI.data[2], 2);
    EXPECT_EQ(events[2].head.next, nullptr);
    EXPECT_EQ(linkRenderEvents({}), nullptr);
}
