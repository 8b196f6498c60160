#include "platform/ui/ChildProcess.hpp"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace tessivane::platform::ui {

namespace {

// Children whose owners are gone (an editor that closed with a dialog open, a browser
// opener still running). A thread of their own reaps them as they end, so that none is
// left a zombie whether or not any editor draws again: it runs only while there are
// such children, looking every few milliseconds, and asks a child that was told to end
// but does not to end for good after a while.
class Reaper {
  public:
    static constexpr auto interval = std::chrono::milliseconds(20);
    static constexpr auto killAfter = std::chrono::seconds(3);

    static Reaper& shared() {
        static Reaper reaper;
        return reaper;
    }

    void add(int pid, bool toldToEnd) {
        std::unique_lock lock(mutex_);
        orphans_.push_back({pid, toldToEnd, std::chrono::steady_clock::now()});
        if (!running_) {
            if (thread_.joinable()) thread_.join();   // ended by itself: nothing to wait for
            thread_ = std::thread([this] { run(); }); // waits for the lock we hold
            running_ = true;
        }
        wake_.notify_one();
    }

    // Reaps whatever has ended, now, on the caller's thread.
    void reapNow() {
        std::lock_guard lock(mutex_);
        reapLocked();
    }

    // The plug-in's code is unloaded (or the process ends): the thread stops first.
    ~Reaper() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        if (thread_.joinable()) thread_.join();
    }

  private:
    struct Orphan {
        int pid;
        bool toldToEnd;
        std::chrono::steady_clock::time_point since;
    };

    void run() {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            reapLocked();
            if (orphans_.empty()) break;
            wake_.wait_for(lock, interval);
        }
        running_ = false;
    }

    void reapLocked() {
        const auto now = std::chrono::steady_clock::now();
        for (auto it = orphans_.begin(); it != orphans_.end();) {
            if (waitpid(it->pid, nullptr, WNOHANG) != 0) { // ended, or not ours any more
                it = orphans_.erase(it);
                continue;
            }
            if (it->toldToEnd && now - it->since > killAfter) {
                kill(it->pid, SIGKILL);
                it->toldToEnd = false; // once
            }
            ++it;
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Orphan> orphans_;
    std::thread thread_;
    bool running_ = false;
    bool stopping_ = false;
};

bool isExecutableFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

} // namespace

std::optional<std::string> findProgram(const std::string& name) {
    if (name.empty()) return std::nullopt;
    if (name.find('/') != std::string::npos)
        return isExecutableFile(name) ? std::optional(name) : std::nullopt;
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        // An empty entry means the current directory.
        std::string dir = end > start ? dirs.substr(start, end - start) : std::string(".");
        std::string candidate = dir + "/" + name;
        if (isExecutableFile(candidate)) return candidate;
        start = end + 1;
    }
    return std::nullopt;
}

std::unique_ptr<ChildProcess> ChildProcess::start(const std::vector<std::string>& argv,
                                                  std::string* error, bool captureOutput) {
    auto fail = [&](std::string text) {
        if (error) *error = std::move(text);
        return nullptr;
    };
    if (argv.empty()) return fail("No program given.");
    std::optional<std::string> program = findProgram(argv[0]);
    if (!program) return fail("The program \"" + argv[0] + "\" was not found.");

    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return fail(std::string("Cannot start ") + argv[0] + ": " + std::strerror(errno));

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (captureOutput)
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // The host's own descriptors (sound devices, sockets) stay with the host: a browser
    // that xdg-open starts would otherwise keep them open long after.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
#endif

    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    // A host may block or ignore signals; the child starts with the default set.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    int rc = posix_spawn(&pid, program->c_str(), &actions, &attributes, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(pipeFds[1]);
    if (rc != 0) {
        close(pipeFds[0]);
        return fail(std::string("Cannot start ") + argv[0] + ": " + std::strerror(rc));
    }
    fcntl(pipeFds[0], F_SETFL, fcntl(pipeFds[0], F_GETFL) | O_NONBLOCK);
    return std::unique_ptr<ChildProcess>(new ChildProcess(pid, pipeFds[0]));
}

void ChildProcess::readAvailable() {
    if (outFd_ < 0) return;
    char buffer[4096];
    for (;;) {
        ssize_t n = read(outFd_, buffer, sizeof buffer);
        if (n > 0) {
            output_.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) { // the child closed its end
            close(outFd_);
            outFd_ = -1;
        }
        return; // EAGAIN: nothing more for now
    }
}

std::optional<ChildProcess::Result> ChildProcess::poll() {
    reapOrphans();
    if (result_) return result_;
    readAvailable();
    int status = 0;
    pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == 0) return std::nullopt;
    Result result;
    if (r == pid_ && WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    } else if (r == pid_ && WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    } else if (r < 0 && errno == ECHILD) {
        // A host that ignores SIGCHLD has its children reaped by the system, exit status
        // and all. The child has ended once its end of the pipe is closed (or, without a
        // pipe, once it is gone); a dialog that wrote a path then counts as answered.
        if (outFd_ >= 0 || kill(pid_, 0) == 0) return std::nullopt;
        result.exitCode = output_.empty() ? 1 : 0;
        result.exitCodeKnown = false;
    }
    // What the child wrote before it ended is in the pipe now. The read stays
    // non-blocking: a program it started (a browser) may hold the pipe open for hours.
    readAvailable();
    if (outFd_ >= 0) {
        close(outFd_);
        outFd_ = -1;
    }
    result.output = std::move(output_);
    result_ = std::move(result);
    pid_ = -1;
    return result_;
}

ChildProcess::~ChildProcess() {
    if (outFd_ >= 0) close(outFd_);
    if (pid_ <= 0) return;
    if (!detached_) kill(pid_, SIGTERM);
    if (waitpid(pid_, nullptr, WNOHANG) == 0) {
        try {
            Reaper::shared().add(pid_, !detached_);
        } catch (...) {
            // no thread to be had: the child is reaped when this process ends
        }
    }
}

std::string signalText(int signal) {
    std::string text = "signal ";
    if (const char* name = sigabbrev_np(signal))
        text += std::string("SIG") + name;
    else
        text += std::to_string(signal);
    if (const char* description = sigdescr_np(signal))
        text += std::string(" (") + description + ")";
    return text;
}

void reapOrphans() {
    Reaper::shared().reapNow();
}

} // namespace tessivane::platform::ui
