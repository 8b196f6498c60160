#pragma once
// A helper program run as a child process without a shell (a file dialog, the opener
// of a web address), watched without ever blocking: the editor polls it once per frame
// and the host's UI thread never waits for it. Its standard output is collected, its
// standard input is /dev/null, its standard error is the host's.
//
// Thread: the editor's thread (any one thread per object).

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessivane::platform::ui {

// The full path of a program found on $PATH, or nothing.
std::optional<std::string> findProgram(const std::string& name);

class ChildProcess {
  public:
    struct Result {
        int exitCode = -1; // -1 when ended by a signal
        int signal = 0;    // the signal that ended it, else 0
        // False where the system reaped the child for a host that ignores SIGCHLD: the
        // code is then a guess from its output.
        bool exitCodeKnown = true;
        std::string output; // everything written to standard output
    };

    // Starts argv[0] (a full path, or a name looked up on $PATH). Returns null and sets
    // `error` when it cannot be started. Without `captureOutput` the child's standard
    // output is /dev/null (for programs that hand it on to long-lived programs they start).
    static std::unique_ptr<ChildProcess> start(const std::vector<std::string>& argv,
                                               std::string* error, bool captureOutput = true);

    // Reads what the child wrote so far and, once it has ended, reaps it and returns its
    // result (again on every later call). Never blocks.
    std::optional<Result> poll();

    // A child still running when its owner goes away is asked to end (SIGTERM, then
    // SIGKILL a few seconds later) and left to the process-wide reaper, a thread that
    // reaps it when it ends: no zombie is left behind, whether or not an editor draws
    // again, and nothing waits for it.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Lets the child go on running after this object is gone (an opened browser); the
    // reaper reaps it when it ends.
    void detach() { detached_ = true; }

    int pid() const { return pid_; }

  private:
    ChildProcess(int pid, int outFd) : pid_(pid), outFd_(outFd) {}
    void readAvailable();

    int pid_ = -1;
    int outFd_ = -1;
    bool detached_ = false;
    std::optional<Result> result_;
    std::string output_;
};

// A signal for a message: "signal SIGXFSZ (File size limit exceeded)".
std::string signalText(int signal);

// Reaps, at once, children handed over by ended ChildProcess objects that have exited
// since (the reaper does so by itself too).
void reapOrphans();

} // namespace tessivane::platform::ui
