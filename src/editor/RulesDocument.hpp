#pragma once
// The rule file: the JSON of PluginData, read with the reader of stored states (older
// bare-array forms included) and written with its writer. Beside the document itself,
// the import and export steps that the header runs once the user has picked a file;
// every failure comes back as a sentence for the "Error" alert, and the caller's rule
// list is never touched by a failed import.
//
// Thread: the editor's thread (the file is read and written synchronously, as the
// platform's importer and exporter completions do).

#include "editor/RuleEntryIdentifiable.hpp"
#include "model/DecodingError.hpp"
#include "model/Rule.hpp"

#include <optional>
#include <string>
#include <string_view>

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

struct ImportOutcome {
    std::optional<RuleList> rules;    // the new list, each rule under a fresh identity
    std::optional<std::string> error; // else the alert's text
};

// Reads, decodes and converts the file at `path`.
ImportOutcome importRulesFile(const std::string& path);

// The path the exporter writes to: the picked path, with ".json" added when its file
// name has no extension, no file of that name exists, nor one of the longer name (the
// panel only confirmed overwriting the name the user typed), and the longer name still
// fits the file system.
std::string exportPath(const std::string& picked);

// Writes the rules to the file at `path`: through symbolic links to their target, which
// keeps its permissions. Normally through a temporary file beside it, renamed over it,
// so that an existing file is replaced whole or not at all; a file of another owner or
// with several names, or one in a folder that takes no new file, is overwritten in place
// (its old contents put back should that fail). Returns the alert's text on failure.
std::optional<std::string> exportRulesFile(const RuleList& rules, const std::string& path);

} // namespace tessivane::editor
