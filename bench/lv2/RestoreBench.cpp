// The render thread beside a thread that restores 10,000-rule documents back to back,
// as a host restoring or an editor importing while the music plays. Reports the render
// thread's 99th-percentile run() time with and without the restores (blocks of cycles
// in turn, median of the blocks' percentiles) and how many futex waits run() made: the
// benchmark interposes syscall(), through which the standard library's atomic waits go,
// and counts the waits made while a run() is in progress.
//   bench_lv2_restore [seconds per condition, default 4]
#include "support/RuleJSON.hpp"
#include "support/lv2/LilvHost.hpp"

#include <lv2/atom/atom.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <thread>
#include <vector>

namespace {

thread_local bool inRun = false;
std::atomic<long> futexWaitsInRun{0};

} // namespace

// Counts futex waits made inside run(), then does what libc's syscall() does.
extern "C" __attribute__((visibility("default"))) long syscall(long number, ...) {
    va_list ap;
    va_start(ap, number);
    long a[6];
    for (long& x : a)
        x = va_arg(ap, long);
    va_end(ap);
    if (number == SYS_futex && inRun) {
        const long op = a[1] & FUTEX_CMD_MASK;
        if (op == FUTEX_WAIT || op == FUTEX_WAIT_BITSET) futexWaitsInRun.fetch_add(1);
    }
    using Real = long (*)(long, ...);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "syscall"));
    return real(number, a[0], a[1], a[2], a[3], a[4], a[5]);
}

namespace {

using namespace tessivane::testsupport;
namespace j = tessivane::testsupport::json;
using Clock = std::chrono::steady_clock;

std::string document(int rules, int variant) {
    std::vector<std::string> list;
    for (int k = 0; k < rules; ++k) {
        const std::string out =
            j::output(j::protocol(j::justStatus(176), j::value(1), j::value(variant % 128)));
        list.push_back(k % 3 == 0   ? j::rule(out, j::voice(j::noteOn(j::value(100 + k % 28)),
                                                            j::value(k % 16), "PassThrough"))
                       : k % 3 == 1 ? j::rule(out, j::voice(j::controlChange(k % 120, j::any()),
                                                            j::any(), "EatMatching"))
                                    : j::rule(out, j::host("Start")));
    }
    return j::document(list);
}

double percentile99(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, v.size() * 99 / 100)];
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 4.0;
    LilvHost host({TESSIVANE_LV2_BUNDLES_DIR "/midi-tessivane.lv2"});
    HostedPlugin p(host, "urn:midi-tessivane:effect");
    if (!p.ok()) {
        std::fprintf(stderr, "could not instantiate\n");
        return 1;
    }
    const LV2_URID string = host.map(LV2_ATOM__String);
    const std::string docs[2] = {document(10'000, 1), document(10'000, 2)};
    p.restoreProperty(docs[0], string);
    p.activate();
    for (int i = 0; i < 64; ++i) {
        p.midi(static_cast<std::uint32_t>(i * 4),
               {static_cast<std::uint8_t>((i % 2 ? 0x80 : 0x90) | (i % 8)),
                static_cast<std::uint8_t>(36 + i), 100});
    }
    p.prepare(256);

    std::atomic<bool> restoring{false}, stop{false};
    std::atomic<long> restores{0};
    std::thread restorer([&] {
        for (int n = 0; !stop.load(); ++n) {
            if (!restoring.load()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            p.restoreProperty(docs[n % 2], string);
            restores.fetch_add(1);
        }
    });

    // Blocks of cycles, with and without restores in turn; a cycle every millisecond
    // (faster than real time for 256 frames, with the gaps a host leaves).
    constexpr int blocks = 10;
    const int cyclesPerBlock = static_cast<int>(seconds * 1000 / (blocks / 2));
    std::vector<double> p99[2];
    long futexWaits[2] = {0, 0};
    long restoresDuring = 0;
    for (int b = 0; b < blocks; ++b) {
        const int withRestores = b % 2;
        restoring = withRestores != 0;
        const long restoresBefore = restores.load();
        const long waitsBefore = futexWaitsInRun.load();
        std::vector<double> times;
        auto next = Clock::now();
        for (int c = 0; c < cyclesPerBlock; ++c) {
            next += std::chrono::milliseconds(1);
            const auto t0 = Clock::now();
            inRun = true;
            p.runPrepared(256);
            inRun = false;
            times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
            std::this_thread::sleep_until(next);
        }
        p99[withRestores].push_back(percentile99(times));
        futexWaits[withRestores] += futexWaitsInRun.load() - waitsBefore;
        if (withRestores) restoresDuring += restores.load() - restoresBefore;
    }
    stop = true;
    restorer.join();

    const double quiet = median(p99[0]), busy = median(p99[1]);
    std::printf("run() p99 without restores: %.1f us (median of %d blocks of %d cycles)\n", quiet,
                blocks / 2, cyclesPerBlock);
    std::printf("run() p99 with 10,000-rule restores back to back: %.1f us (%ld restores)\n", busy,
                restoresDuring);
    std::printf("ratio: %.2f (goal: at most 2.0)\n", quiet > 0 ? busy / quiet : 0.0);
    std::printf("futex waits inside run(): %ld without, %ld with restores (goal: 0)\n",
                futexWaits[0], futexWaits[1]);
    return 0;
}
