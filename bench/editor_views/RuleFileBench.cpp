// The two halves of an import, and export: reading and decoding a rule file (off the
// editor's thread) against turning it into rows and applying them (on the editor's
// thread, inside one frame), for an ordinary big set, a 1 MB system-exclusive rule and a
// file near the size limit.
#include "editor/views/RulesDocument.hpp"
#include "support/RuleJSON.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace tessivane::editor;

namespace j = tessivane::testsupport::json;

std::string sysExRule(std::size_t bytes) {
    return j::rule(j::output(j::sysEx(std::vector<int>(bytes, 1))), j::onLoad(), "big");
}

std::string noteRule(int i) {
    return j::rule(
        j::output(j::protocol(j::withChannel(144, j::value(0)), j::value(64), j::value(100))),
        j::voice(j::noteOn(j::value(60)), j::any(), "PassThrough"),
        "Message #" + std::to_string(i));
}

// The file for case `which`: 0 = 10,000 note rules, 1 = one 1 MB rule, 2 = a rule of
// seven million bytes (about 14 MB of text).
std::string fileFor(int which) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("tessivane-rule-file-bench-" + std::to_string(which) + ".json"))
                                 .string();
    if (std::filesystem::exists(path)) return path;
    std::string text = R"({"rules":[)";
    if (which == 0) {
        for (int i = 0; i < 10'000; ++i)
            text += (i ? "," : "") + noteRule(i + 1);
    } else {
        text += sysExRule(which == 1 ? 1'000'000 : 7'000'000);
    }
    text += "]}";
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

const char* names[] = {"10000 rules", "1 MB sysex", "7 MB sysex"};

// Off the editor's thread: read and decode.
void ReadAndDecode(benchmark::State& state) {
    const std::string path = fileFor(int(state.range(0)));
    for (auto _ : state) {
        ReadOutcome read = readRulesFile(path);
        if (!read.data) state.SkipWithError(read.error->c_str());
        benchmark::DoNotOptimize(read);
    }
    state.SetLabel(names[state.range(0)]);
}
BENCHMARK(ReadAndDecode)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// On the editor's thread: the decoded rules become rows (the apply step of one frame).
void ConvertToRows(benchmark::State& state) {
    const ReadOutcome read = readRulesFile(fileFor(int(state.range(0))));
    for (auto _ : state) {
        ImportOutcome outcome = importedRules(read);
        benchmark::DoNotOptimize(outcome);
    }
    state.SetLabel(names[state.range(0)]);
}
BENCHMARK(ConvertToRows)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// Export: rows to a file, through a temporary file renamed over the target.
void Export(benchmark::State& state) {
    const ImportOutcome imported = importedRules(readRulesFile(fileFor(int(state.range(0)))));
    const std::string target =
        (std::filesystem::temp_directory_path() / "tessivane-rule-file-bench-export.json").string();
    for (auto _ : state) {
        if (auto error = exportRulesFile(*imported.rules, target))
            state.SkipWithError(error->c_str());
    }
    std::filesystem::remove(target);
    state.SetLabel(names[state.range(0)]);
}
BENCHMARK(Export)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

} // namespace
