// The effect bundle's run() must not touch the heap, whatever its rules do. This binary
// replaces operator new and delete and counts calls made while a run is in progress.
#include "support/AllocationCounter.hpp"
#include "support/RuleJSON.hpp"
#include "support/lv2/LilvHost.hpp"

#include <gtest/gtest.h>

namespace tessivane::lv2::test {
namespace {

using namespace testsupport;
namespace j = testsupport::json;

TEST(Allocation, RunOfTheEffectWithRulesOfEveryKindAllocatesNothing) {
    // Being static, the host is built once per process and outlives the test body.
    static LilvHost host({TESSIVANE_LV2_BUNDLES_DIR "/midi-tessivane.lv2"});
    HostedPlugin p(host, "urn:midi-tessivane:effect");
    ASSERT_TRUE(p.ok());
    const std::string note =
        j::protocol(j::withChannel(144, j::value(1)), j::value(60), j::value(100));
    // The rules cover every trigger kind used here (on load, voice, realtime, host) and each of
    // PassThrough, EatMatching and EatNonMatching, so each code path of run() that a rule can
    // reach is exercised.
    const auto doc = j::document({
        j::rule(j::output(note), j::onLoad()),
        j::rule(j::output(note, 3), j::onLoad()),
        j::rule(j::output(j::protocol(j::withChannel(144, j::triggerChannel()), j::respective(),
                                      j::respective())),
                j::voice(j::noteOn(j::any()), j::any(), "PassThrough")),
        j::rule(j::output(j::protocol(j::justStatus(128), j::respective(), j::value(0)), 2),
                j::voice(j::noteOff(j::value(60)), j::value(0), "PassThrough")),
        j::rule(j::output(j::protocol(j::withChannel(208, j::value(3)), j::respective())),
                j::voice(j::controlChange(7, j::any()), j::any(), "EatMatching")),
        j::rule(
            j::output(j::protocol(j::withChannel(224, j::value(3)), j::value(0), j::respective())),
            j::voice(j::controlChange(8, j::value(1)), j::any(), "EatNonMatching")),
        j::rule(j::output(j::programChange(j::triggerChannel(), 4, j::respective())),
                j::voice(j::programTrigger(j::any()), j::any(), "PassThrough")),
        j::rule(j::output(j::programChange(j::value(2), 0, j::value(5)), 1),
                j::realtime("Start", "PassThrough")),
        j::rule(j::output(j::sysEx({1, 2, 3, 4, 5})), j::realtime("Stop", "EatMatching")),
        j::rule(j::output(j::sysEx({})), j::realtime("Continue", "PassThrough")),
        j::rule(j::output(note), j::host("Start")),
        j::rule(j::output(note, 5), j::host("Continue")),
        j::rule(j::output(j::sysEx({9})), j::host("Stop", "EatNonMatching")),
    });
    p.restoreProperty(doc, host.map(LV2_ATOM__String));
    p.activate();

    long during = 0;
    long freedDuring = 0;
    std::size_t sent = 0;
    for (int cycle = 0; cycle < 64; ++cycle) {
        // Each cycle sends one event per frame from 1 to 9: note-on on channel 4, note-off,
        // control changes 7 and 8, program change, realtime Start, Stop and Continue, and a short
        // SysEx, each meeting one rule's trigger.
        p.midi(1, {0x93, 60, 100});
        p.midi(2, {0x80, 60, 0});
        p.midi(3, {0xB0, 7, 1});
        p.midi(4, {0xB0, 8, 1});
        p.midi(5, {0xC4, 9});
        p.midi(6, {0xFA});
        p.midi(7, {0xFC});
        p.midi(8, {0xFB});
        p.midi(9, {0xF0, 1, 2, 0xF7});
        // Cycles 1, 5, 9, … send a position; its second argument is 1.0 at cycles 1, 9, 17, … and
        // 0.0 at 5, 13, 21, …, so the value changes between consecutive positions.
        if (cycle % 4 == 1) {
            p.position(0, cycle % 8 == 1 ? 1.0 : 0.0, cycle * 1000);
        }
        p.prepare(256); // the host's work, outside the counted region
        // Only runPrepared runs inside the counter; building the input before and reading the
        // output after are left out of the counts.
        const auto counts = tessivane::testsupport::countAllocations([&] { p.runPrepared(256); });
        during += counts.allocations;
        freedDuring += counts.frees;
        sent += p.output().size();
    }
    // Frees are checked apart from allocations, since a run could release memory it did not take.
    EXPECT_EQ(during, 0);
    EXPECT_EQ(freedDuring, 0);
    // More than 192 outputs over 64 cycles (three per cycle on average) shows the rules produced
    // events, so the zero counts above come from a run that did work.
    EXPECT_GT(sent, 64U * 3); // the rules did fire
}

} // namespace
} // namespace tessivane::lv2::test
