#pragma once
// The rule file: the JSON of PluginData, read with the reader of stored states (older
// bare-array forms included) and written with its writer. Beside the document itself,
// the import and export steps that the header runs once the user has picked a file;
// every failure comes back as a sentence for the "Error" alert, and the caller's rule
// list is never touched by a failed import.
//
// Thread: the editor's thread, but for readRulesFile and the reader's own thread (an
// import reads and decodes off the editor's thread; export writes synchronously).

#include "editor/logic/RuleEntryIdentifiable.hpp"
#include "model/DecodingError.hpp"
#include "model/Rule.hpp"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace tessivane::editor {

// The name the exporter offers, and the ending of rule files.
inline constexpr std::string_view defaultExportName = "midi-tessivane-preset";
inline constexpr std::string_view ruleFileExtension = ".json";

struct RulesDocument {
    model::PluginData data;

    // The document's reader: the regular contents of a file.
    static model::DecodeResult<RulesDocument> read(std::string_view contents);
    // The document's writer: the file's contents.
    std::string write() const;
};

// Raised when the platform refuses access to the file the user picked. Linux grants
// access to every file the user can pick, so nothing raises it here; it keeps its place
// in the import steps for platforms that do refuse.
struct ImportAccessSecurityError {
    static constexpr std::string_view description = "The file could not be accessed.";
};

// The largest rule file that import reads and export writes, so that every exported file
// imports again. Real rule sets take kilobytes (10,000 rules about 3 MB); decoding takes
// up to eight times the text's size in memory for a while, so this keeps a host's memory
// safe from a wrong pick (a recording, a disk image) and still takes a single
// system-exclusive rule of several megabytes (up to about 8 MiB). Larger rules stay in the
// host's project; export refuses them.
inline constexpr std::uint64_t maximumRuleFileSize = 32ull * 1024 * 1024;

// A rule file read and decoded, not yet turned into entries: the part of an import
// that may run off the editor's thread.
struct ReadOutcome {
    std::optional<model::PluginData> data;
    std::optional<std::string> error; // else the alert's text
};

// Any thread: reads the file at `path` (refused unread when larger than
// maximumRuleFileSize) and decodes it. Every failure, running out of memory included,
// comes back as the alert's text. `cancelled` (optional) stops a read in progress.
ReadOutcome readRulesFile(const std::string& path, const std::atomic<bool>* cancelled = nullptr);

// Reads and decodes a rule file on a thread of its own, so that a large file never holds
// up the editor's frames; the editor polls it once per frame.
class RulesFileReader {
  public:
    explicit RulesFileReader(std::string path);
    // Stops the read and waits for the thread (a decode already running finishes first).
    ~RulesFileReader();
    RulesFileReader(const RulesFileReader&) = delete;
    RulesFileReader& operator=(const RulesFileReader&) = delete;
    // The outcome once the thread is done (once; nothing on later calls), else nothing.
    std::optional<ReadOutcome> poll();

  private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};

struct ImportOutcome {
    std::optional<RuleList> rules;    // the new list, each rule under a fresh identity
    std::optional<std::string> error; // else the alert's text
};

// Editor's thread: the entries of a file read by readRulesFile, each rule under a fresh
// identity, or its error.
ImportOutcome importedRules(ReadOutcome read);

// Reads, decodes and converts the file at `path`, all on the calling thread.
ImportOutcome importRulesFile(const std::string& path);

// The path the exporter writes to: the picked path, with ".json" added when its file
// name has no extension, no file of that name exists, nor one of the longer name (the
// panel only confirmed overwriting the name the user typed), and the longer name still
// fits the file system.
std::string exportPath(const std::string& picked);

// Writes the rules to the file at `path` as platform::ui::replaceFileContents writes
// files: through symbolic links to their target, replaced whole or not at all, keeping
// the file's group, extended attributes and mode, with no temporary file left after a
// failure. Rules larger than maximumRuleFileSize, or than the process's file-size limit,
// are refused before anything is written. Returns the alert's text on failure.
std::optional<std::string> exportRulesFile(const RuleList& rules, const std::string& path);

} // namespace tessivane::editor
