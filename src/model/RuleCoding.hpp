#pragma once
// The JSON form of the rule model: the writer of stored states and rule files, and the
// reader of every form ever stored (the current document, and the bare arrays of
// unnamed V2 or V1 rules that older versions wrote).
//
// Choices made where the format leaves room:
// - Numbers: an integer field takes any JSON number whose value is an integer within the
//   field's width. A number written with a fraction or an exponent (5.0, 5e0, 1.0e2) is
//   accepted when its value is exactly such an integer (the writer never produces these
//   forms; hand-edited files do). A fraction (1.5) or a value outside the width (256 for a
//   byte, 1e19 for a delay) is corrupted data, and so is such a number beyond 2^53 in
//   magnitude, where a double no longer tells which integer was meant. Plain integers
//   take the whole 64-bit range.
// - A key that occurs twice in one object: the last one wins.
// - Nesting: a document nested deeper than maxNestingDepth is corrupted data. No stored
//   rule needs more than about 15 levels; the limit keeps a hostile file from making the
//   host build a huge tree.
// - NUL bytes at the end of the text (a C string's terminator) are ignored; a NUL
//   anywhere else makes the text corrupted data.
// - Null: where a field or payload value is required it is "value not found"; under a
//   case key, whose value must be an object, it is a type mismatch like any non-object.
// - Error descriptions are our own wording, except the tagged-union one that the
//   system relies on (see DecodingError.hpp).
// - Names are written exactly as stored; bytes that are not UTF-8 (which no reader
//   produces) are written as U+FFFD, so that every written document reads back.
//
// All functions run on the caller's thread and share no state.

#include "DecodingError.hpp"
#include "LegacyRule.hpp"
#include "Rule.hpp"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace tessivane::model {

inline constexpr std::size_t maxNestingDepth = 512;

// ---- writing ---------------------------------------------------------------------

// Compact UTF-8 JSON of the stored state: keys in the fixed order, no white space,
// the absent second data byte left out. Never fails.
std::string writePluginData(const PluginData& data);
// The same shape; nothing in the system calls it.
std::string writePluginDataV3(const PluginDataV3& data);

// The JSON text of any current value type (PluginData, Rule, RuleOutputV2, ...).
template <class T> std::string writeJson(const T& value);

// ---- reading ---------------------------------------------------------------------

// The reader of every stored state and rule file: first the current document; if that
// fails for any reason, the same text as a bare array of legacy elements (each read in
// the V2 form, else the V1 form), named "Message #1", "Message #2", ... When both fail
// the error is that of the bare-array attempt.
DecodeResult<PluginData> readPluginData(std::string_view utf8);

// readPluginData for a caller that tells a person why it failed (a restore, an import).
// The same rules, read from one parse; but a failure of text that opens an object, the
// current form, reports the current document's own error, which names the fault,
// instead of the bare-array attempt's type mismatch at the top level.
DecodeResult<PluginData> readPluginDataExplained(std::string_view utf8);

// The current document alone ({"rules": [...]}), the first attempt of readPluginData.
DecodeResult<PluginData> readCurrentDocument(std::string_view utf8);

// Parses JSON text with the nesting limit; failures are dataCorrupted errors.
DecodeResult<nlohmann::json> parseJson(std::string_view utf8);

// The reader of one type, current or legacy, applied to a parsed value that stands at
// the top of a document. Readers of RuleV2 try the V2 form, then the V1 form and
// convert; RuleV2Helper is the V2 form only; PluginData is the current document only
// (readPluginData adds the legacy fallback).
template <class T> DecodeResult<T> decodeJson(const nlohmann::json& value);

// parseJson, then decodeJson<T>.
template <class T> DecodeResult<T> readJson(std::string_view utf8);

// The types decodeJson<T> and readJson<T> exist for (besides Text and Bytes); writeJson<T>
// exists for the current ones.
// clang-format off
#define TESSIVANE_CURRENT_TYPES(X) \
    X(PluginData) \
    X(PluginDataV3) \
    X(Rule) \
    X(RuleOutputV2) \
    X(RuleOutputVariantsV2) \
    X(StatusByteV2) \
    X(StatusV2) \
    X(GenericByteV2) \
    X(RuleOutputChannelV2) \
    X(DelayV2) \
    X(RuleTriggerV2) \
    X(MessageBasedTriggerV2) \
    X(MessageBasedTriggerVariantsV2) \
    X(VoiceCategoryTriggerV2) \
    X(VoiceCategoryTriggerVariantsV2) \
    X(TriggerValueV2) \
    X(HostTransportTriggerV2) \
    X(HostTransportTriggerVariantsV2) \
    X(PassThroughV2)
#define TESSIVANE_LEGACY_TYPES(X) \
    X(RuleV2) \
    X(RuleV2Helper) \
    X(RuleV1) \
    X(RuleOutputV1) \
    X(DelayV1) \
    X(RuleOutputVariantsV1) \
    X(MIDIMessageV1) \
    X(ShortcutVariantsV1) \
    X(RuleTriggerV1) \
    X(MessageBasedTriggerV1) \
    X(MesageBasedTriggerVariantsV1) \
    X(VoiceCategoryTriggerV1) \
    X(VoiceCategoryTriggerVariantsV1) \
    X(TriggerChannelV1) \
    X(TriggerNoteV1) \
    X(TriggerControllerValueV1) \
    X(PassThroughV1) \
    X(ChannelV1) \
    X(NoteV1) \
    X(VelocityV1) \
    X(ControllerV1) \
    X(ControllerValueV1) \
    X(ProgramV1) \
    X(PressureV1) \
    X(BankV1) \
    X(PitchV1)
// clang-format on

} // namespace tessivane::model
