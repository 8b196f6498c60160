#pragma once
// The platform's file importer and exporter, and its open-a-web-address action.
//
// The panels are native dialogs run as child processes without a shell (`zenity`, else
// `kdialog`); the editor starts one and polls it every frame until it has an answer, so
// the host's UI thread never waits for the user. Opening a web address runs `xdg-open`
// the same way and does not wait for it at all.
//
// Both services are values of the view environment, so that tests can put scripted
// ones in place of the system's.
//
// Thread: the editor's thread.

#include "platform/ui/Environment.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessivane::platform::ui {

struct FileDialogRequest {
    enum class Mode { open, save };
    Mode mode = Mode::open;
    std::string title;
    std::string defaultName; // save: the name offered, extension included
    std::string filterName = "JSON files";
    std::string pattern = "*.json";
};

struct FileDialogResult {
    enum class Kind { picked, cancelled, failed };
    Kind kind = Kind::cancelled;
    std::string path;  // picked
    std::string error; // failed: a sentence for the user
};

// One open panel.
class FileDialog {
  public:
    virtual ~FileDialog() = default;
    // Its result once the user has answered (again on later calls), else nothing. Never
    // blocks. Destroying a panel that is still open closes it.
    virtual std::optional<FileDialogResult> poll() = 0;
};

class FileDialogs {
  public:
    virtual ~FileDialogs() = default;
    // Always returns a panel; one that cannot be shown answers with `failed` at once.
    virtual std::unique_ptr<FileDialog> present(const FileDialogRequest& request) = 0;
};

// zenity, else kdialog; without either every panel fails with a sentence saying so.
std::shared_ptr<FileDialogs> systemFileDialogs();

// The panel's answer from a dialog program's exit code and output (for the two programs
// above: 0 with a path picked, 1 cancelled, anything else failed), or from the signal
// that ended it (failed, the signal named). A picked answer is exactly one absolute path
// ended by one line break; any other (empty, or holding a line break of its own) fails
// with a sentence saying so.
FileDialogResult fileDialogResult(int exitCode, const std::string& output, int signal = 0);

// The words each program is run with.
std::vector<std::string> zenityArguments(const FileDialogRequest& request,
                                         const std::string& startDirectory);
std::vector<std::string> kdialogArguments(const FileDialogRequest& request,
                                          const std::string& startDirectory);

// A web address being opened: the opener is watched (never waited for) until it ends,
// so that its failure can be shown.
class URLOpening {
  public:
    struct State {
        bool finished = false;
        std::optional<std::string> error; // once finished: a sentence for the user, if it failed
    };
    virtual ~URLOpening() = default;
    // Never blocks. Destroying an opening still running lets the opener go on.
    virtual State poll() = 0;
};
// An opening whose outcome is known already.
std::unique_ptr<URLOpening> finishedURLOpening(std::optional<std::string> error);

// Opens a web address in the user's browser.
using OpenURLAction = std::function<std::unique_ptr<URLOpening>(const std::string& url)>;
// xdg-open; fails at once when it cannot even be started.
std::unique_ptr<URLOpening> systemOpenURL(const std::string& url);
// The failure an opener's exit code (xdg-open's codes) or the signal that ended it
// means, or none for 0.
std::optional<std::string> openURLFailure(int exitCode, int signal = 0);

struct FileDialogsKey {
    using Value = std::shared_ptr<FileDialogs>;
    static Value defaultValue() { return systemFileDialogs(); }
};
struct OpenURLKey {
    using Value = OpenURLAction;
    static Value defaultValue() { return systemOpenURL; }
};

inline std::shared_ptr<FileDialogs> fileDialogs() {
    return environment<FileDialogsKey>();
}
inline OpenURLAction openURL() {
    return environment<OpenURLKey>();
}

} // namespace tessivane::platform::ui
