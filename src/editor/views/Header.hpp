#pragma once
// The top of the editor: the title group (the maker's logo unless the editor is small,
// "MIDI Tessivane", the version), the import and export buttons, the "Docs / Donate"
// link, and the "Error" alert that every failure of a rule file ends in.
//
// Import and export run the platform's file panels (FileDialogs.hpp) as watched child
// processes: the header starts one, polls it every frame while it is open, and handles
// its answer when it comes; the host's UI thread never waits for the user.
//
// Editor's thread, inside a frame.

#include "editor/logic/RuleEntryIdentifiable.hpp"
#include "editor/views/EditorSettings.hpp"
#include "toolkit/Binding.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tessivane::editor {

// "v" and the part of a short version string before its first "." ("1.4.2" gives
// "v1", "12" gives "v12"); an empty version gives empty text.
std::string versionText(std::string_view shortVersion);

// The page the "Docs / Donate" link opens: the README of the bundle the editor was
// loaded from (decided at run time, so that it follows wherever the bundles were
// installed), unless the build names another page.
struct DocsURLKey {
    using Value = std::string;
    static Value defaultValue() {
        return std::string(settings::docsURL.empty() ? settings::installedDocsURL
                                                     : settings::docsURL);
    }
};
// The file:// address of the README inside a bundle folder.
std::string docsURLOfBundle(std::string_view bundlePath);

// Told (with no argument) when an import replaced the rule list, even by an equal list
// (an empty rule file over no rules): the root's change watch hands the list on as an
// import, which replaces whatever the engine kept.
struct RulesImportedKey {
    using Value = std::function<void()>;
    static Value defaultValue() { return {}; }
};

// `shortVersion` defaults to the build's setting, `docsURL` to the environment's DocsURLKey.
void Header(const toolkit::Binding<RuleList>& rules);
void Header(const toolkit::Binding<RuleList>& rules, std::string_view shortVersion,
            std::string_view docsURL);

// The state of the header, for tests: whether a panel is open and the alert's text.
struct HeaderStatus {
    bool importerOpen = false;
    bool exporterOpen = false;
    bool importing = false; // a picked file is being read
    std::optional<std::string> alertErrorMessage;
};
// The status of the header drawn in this ID scope in the last frame (all false when none).
HeaderStatus headerStatus();

} // namespace tessivane::editor
