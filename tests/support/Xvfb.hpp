#pragma once
// An Xvfb server for one test: started on a free display number, stopped (by its own
// process id) when the object goes. `start` returns false when Xvfb is not installed,
// so that a test can skip with a message.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tessivane::testsupport {

class Xvfb {
  public:
    // The server picks the display itself (-displayfd) and names it once it accepts
    // connections, so that tests running side by side never share or race for one:
    // probing numbers from outside let two tests meet on the same display, and one
    // lost its server when the other's ended.
    bool start() {
        if (!std::filesystem::exists("/usr/bin/Xvfb")) return false;
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return false;
        // -noreset: a server whose last client left resets, and refuses connections for
        // that moment; tests that share a server open and close clients one after another.
        const char* argv[] = {"Xvfb",        "-displayfd", "3",   "-screen",  "0",
                              "1024x768x24", "-nolisten",  "tcp", "-noreset", nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        int rc = posix_spawn(&pid_, "/usr/bin/Xvfb", &actions, nullptr, const_cast<char**>(argv),
                             environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (rc != 0) {
            pid_ = 0;
            close(fds[0]);
            return false;
        }
        std::string number;
        bool complete = false;
        for (int i = 0; i < 100 && !complete; ++i) { // up to 10 s on a busy machine
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            char c;
            if (read(fds[0], &c, 1) != 1) break; // the server ended without a display
            if (c == '\n')
                complete = !number.empty();
            else
                number.push_back(c);
        }
        close(fds[0]);
        if (!complete) {
            stop();
            return false;
        }
        display_ = ":" + number;
        return true;
    }

    ~Xvfb() { stop(); }
    const std::string& display() const { return display_; }

  private:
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

// Base of a test suite whose tests share one X server, started once for the suite.
struct XvfbSuite : ::testing::Test {
    static inline std::unique_ptr<Xvfb> server;
    static inline bool serverUp = false;
    static void SetUpTestSuite() {
        server = std::make_unique<Xvfb>();
        serverUp = server->start();
    }
    static void TearDownTestSuite() { server.reset(); }
};

} // namespace tessivane::testsupport
