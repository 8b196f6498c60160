/*
 * Runs file pickers and the web-page opener as child processes and turns the way they end into
 * results. SystemFileDialogs builds a zenity or kdialog command line, starts it and returns a
 * FileDialog that the caller polls. ProcessDialog hands the ended process to fileDialogResult, and
 * FailedDialog reports a failure to start. Opening a URL follows the same pattern: systemOpenURL
 * starts xdg-open, ProcessURLOpening maps its exit through openURLFailure, and FinishedURLOpening
 * carries a result that is known at once.
 */
#include "platform/ui/FileDialogs.hpp"

#include "platform/ui/ChildProcess.hpp"

#include <cstdlib>
#include <vector>

namespace tessivane::platform::ui {

namespace {

class FailedDialog final : public FileDialog {
  public:
    explicit FailedDialog(std::string error) {
        result_.kind = FileDialogResult::Kind::failed;
        result_.error = std::move(error);
    }
    // Gives the same failure on every poll, so a caller polling each frame sees it at once.
    std::optional<FileDialogResult> poll() override { return result_; }

  private:
    FileDialogResult result_;
};

class ProcessDialog final : public FileDialog {
  public:
    explicit ProcessDialog(std::unique_ptr<ChildProcess> child) : child_(std::move(child)) {}
    std::optional<FileDialogResult> poll() override {
        std::optional<ChildProcess::Result> ended = child_->poll();
        // Returns nothing while the child still runs; once it has ended, its status, signal and
        // output decide the result.
        if (!ended) return std::nullopt;
        return fileDialogResult(ended->exitCode, ended->output, ended->signal);
    }

  private:
    std::unique_ptr<ChildProcess> child_;
};

std::string homeDirectory() {
    const char* home = std::getenv("HOME");
    // With HOME unset or empty, the dialog starts in the working directory.
    return home && *home ? std::string(home) : std::string(".");
}

class SystemFileDialogs final : public FileDialogs {
  public:
    std::unique_ptr<FileDialog> present(const FileDialogRequest& request) override {
        std::vector<std::string> argv;
        // zenity is tried before kdialog; the two take their arguments in different forms.
        if (findProgram("zenity"))
            argv = zenityArguments(request, homeDirectory());
        else if (findProgram("kdialog"))
            argv = kdialogArguments(request, homeDirectory());
        else
            return std::make_unique<FailedDialog>("No file dialog program was found. Install "
                                                  "zenity or kdialog to import and export rules.");
        std::string error;
        std::unique_ptr<ChildProcess> child = ChildProcess::start(argv, &error);
        // The error text from ChildProcess::start becomes the dialog's failure, shown at the first
        // poll.
        if (!child) return std::make_unique<FailedDialog>(error);
        return std::make_unique<ProcessDialog>(std::move(child));
    }
};

} // namespace

FileDialogResult fileDialogResult(int exitCode, const std::string& output, int signal) {
    FileDialogResult result;
    if (signal != 0) {
        result.kind = FileDialogResult::Kind::failed;
        result.error =
            "The file dialog ended unexpectedly: it was killed by " + signalText(signal) + ".";
        return result;
    }
    // A status of 1 is the dialog being cancelled: the result keeps its default kind and gets no
    // path.
    if (exitCode == 1) return result; // cancelled
    if (exitCode != 0) {
        result.kind = FileDialogResult::Kind::failed;
        result.error =
            "The file dialog ended unexpectedly (status " + std::to_string(exitCode) + ").";
        return result;
    }
    // The answer is one absolute path and the line break that ends it. Anything else
    // (an empty answer, a name holding a line break, which would read as two lines) must
    // never be taken for a file: its first line may well name another one.
    std::string path = output;
    // Only one trailing line break is removed: "/home/u/a.rules\n" becomes "/home/u/a.rules",
    // while "/a\n/b\n" becomes "/a\n/b" and is refused below.
    if (!path.empty() && path.back() == '\n') path.pop_back();
    auto refuse = [&](std::string why) {
        result.kind = FileDialogResult::Kind::failed;
        result.error = std::move(why);
        return result;
    };
    if (path.empty()) return refuse("The file dialog answered without a file name.");
    // Built with an explicit length of 2 so that the NUL is part of the set; as a C string it
    // would end at the NUL.
    if (path.find_first_of(std::string("\n\0", 2)) != std::string::npos)
        return refuse("The file dialog's answer is not one file name: the name holds a line "
                      "break. Rename the file or pick another one.");
    // A relative answer such as "a.rules" is refused instead of being resolved against the working
    // directory.
    if (path.front() != '/')
        return refuse("The file dialog's answer is not a full file name: " + path + ".");
    result.kind = FileDialogResult::Kind::picked;
    result.path = std::move(path);
    return result;
}

std::vector<std::string> zenityArguments(const FileDialogRequest& request,
                                         const std::string& startDirectory) {
    std::vector<std::string> argv{"zenity", "--file-selection"};
    if (request.mode == FileDialogRequest::Mode::save) {
        argv.push_back("--save");
        argv.push_back("--confirm-overwrite");
        // With startDirectory "/home/u" and defaultName "rules.json" this gives
        // "--filename=/home/u/rules.json"; --confirm-overwrite makes zenity ask before an existing
        // file is chosen.
        argv.push_back("--filename=" + startDirectory + "/" + request.defaultName);
    } else {
        // The trailing slash makes zenity open inside the directory instead of preselecting it as
        // a file name.
        argv.push_back("--filename=" + startDirectory + "/");
    }
    if (!request.title.empty()) argv.push_back("--title=" + request.title);
    // With filterName "Rules" and pattern "*.json" this gives "--file-filter=Rules | *.json"; an
    // all-files filter follows as a second choice.
    argv.push_back("--file-filter=" + request.filterName + " | " + request.pattern);
    argv.push_back("--file-filter=All files | *");
    return argv;
}

std::vector<std::string> kdialogArguments(const FileDialogRequest& request,
                                          const std::string& startDirectory) {
    std::vector<std::string> argv{"kdialog"};
    // The title goes before the mode option, as a separate argument.
    if (!request.title.empty()) {
        argv.push_back("--title");
        argv.push_back(request.title);
    }
    if (request.mode == FileDialogRequest::Mode::save) {
        argv.push_back("--getsavefilename");
        argv.push_back(startDirectory + "/" + request.defaultName);
    } else {
        argv.push_back("--getopenfilename");
        argv.push_back(startDirectory);
    }
    // kdialog takes the pattern first and the label after the bar, the reverse of zenity's order:
    // "*.json|Rules".
    argv.push_back(request.pattern + "|" + request.filterName);
    return argv;
}

std::shared_ptr<FileDialogs> systemFileDialogs() {
    // Created on the first call and shared by every caller afterwards.
    static std::shared_ptr<FileDialogs> dialogs = std::make_shared<SystemFileDialogs>();
    return dialogs;
}

namespace {

class FinishedURLOpening final : public URLOpening {
  public:
    explicit FinishedURLOpening(std::optional<std::string> error) {
        state_.finished = true;
        state_.error = std::move(error);
    }
    State poll() override { return state_; }

  private:
    State state_;
};

class ProcessURLOpening final : public URLOpening {
  public:
    explicit ProcessURLOpening(std::unique_ptr<ChildProcess> child) : child_(std::move(child)) {}
    // A browser the opener started may keep it running: it is let go, and reaped later.
    ~ProcessURLOpening() override { child_->detach(); }
    State poll() override {
        State state;
        if (std::optional<ChildProcess::Result> ended = child_->poll()) {
            state.finished = true;
            // An error is derived only when the exit is known; an end with no known status
            // finishes without an error.
            if (ended->exitCodeKnown) state.error = openURLFailure(ended->exitCode, ended->signal);
        }
        return state;
    }

  private:
    std::unique_ptr<ChildProcess> child_;
};

} // namespace

std::unique_ptr<URLOpening> finishedURLOpening(std::optional<std::string> error) {
    return std::make_unique<FinishedURLOpening>(std::move(error));
}

std::optional<std::string> openURLFailure(int exitCode, int signal) {
    if (signal != 0)
        return "The web page could not be opened: the opener was killed by " + signalText(signal) +
               ".";
    // Status 0 is success; 2 and 3 get their own messages, and any other status is reported by its
    // number.
    switch (exitCode) {
    case 0:
        return std::nullopt;
    case 2:
        return std::string("The web page could not be opened: it does not exist.");
    case 3:
        return std::string("The web page could not be opened: no program to show it was found.");
    default:
        return "The web page could not be opened (the opener ended with status " +
               std::to_string(exitCode) + ").";
    }
}

std::unique_ptr<URLOpening> systemOpenURL(const std::string& url) {
    std::string error;
    // Its output goes nowhere: the browser it starts would otherwise inherit our pipe.
    std::unique_ptr<ChildProcess> child = ChildProcess::start({"xdg-open", url}, &error, false);
    if (!child) return finishedURLOpening("The web page cannot be opened: " + error);
    return std::make_unique<ProcessURLOpening>(std::move(child));
}

} // namespace tessivane::platform::ui
