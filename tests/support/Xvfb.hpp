#pragma once
// An Xvfb server for one test: started on a free display number, stopped (by its own
// process id) when the object goes. `start` returns false when Xvfb is not installed,
// so that a test can skip with a message.

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tessivane::testsupport {

class Xvfb {
  public:
    // Tries display numbers from a high, process-dependent start, so that parallel test
    // runs and other servers on this machine are left alone.
    bool start() {
        if (!std::filesystem::exists("/usr/bin/Xvfb")) return false;
        int first = 100 + static_cast<int>(getpid() % 400);
        for (int n = first; n < first + 20; ++n) {
            char lock[64];
            std::snprintf(lock, sizeof lock, "/tmp/.X%d-lock", n);
            if (std::filesystem::exists(lock)) continue;
            if (tryDisplay(n)) return true;
        }
        return false;
    }
    ~Xvfb() { stop(); }
    const std::string& display() const { return display_; }

  private:
    bool tryDisplay(int n) {
        char nameBuffer[16];
        std::snprintf(nameBuffer, sizeof nameBuffer, ":%d", n);
        std::string name = nameBuffer;
        const char* argv[] = {"Xvfb",        name.c_str(), "-screen", "0",
                              "1024x768x24", "-nolisten",  "tcp",     nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        int rc = posix_spawn(&pid_, "/usr/bin/Xvfb", &actions, nullptr, const_cast<char**>(argv),
                             environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            pid_ = 0;
            return false;
        }
        char socket[64];
        std::snprintf(socket, sizeof socket, "/tmp/.X11-unix/X%d", n);
        for (int i = 0; i < 200; ++i) {                    // up to 10 s on a busy machine
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) { // it gave up: display taken
                pid_ = 0;
                return false;
            }
            if (std::filesystem::exists(socket)) {
                usleep(50000);
                display_ = name;
                return true;
            }
            usleep(50000);
        }
        stop();
        return false;
    }
    void stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            pid_ = 0;
        }
    }
    pid_t pid_ = 0;
    std::string display_;
};

} // namespace tessivane::testsupport
