// Child processes without a shell, the file panels' answers and arguments, and the
// fallback when no dialog program exists. The programs run are the system's own
// (printf, sleep, a missing one), never a real dialog.

#include "platform/ui/FileDialogs.hpp"
#include "platform/ui/ChildProcess.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace tessivane::platform::ui {
namespace {

// Polls until the child ends (bounded), as the editor does once per frame.
std::optional<ChildProcess::Result> waitFor(ChildProcess& child) {
    for (int i = 0; i < 500; ++i) {
        if (auto r = child.poll()) return r;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
}

TEST(ChildProcess, RunsWithoutAShellAndCollectsItsOutput) {
    std::string error;
    // A shell would expand the variable and split the words; the child gets them as they are.
    auto child = ChildProcess::start({"printf", "%s|", "$HOME", "a b"}, &error);
    ASSERT_TRUE(child) << error;
    auto result = waitFor(*child);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->exitCode, 0);
    EXPECT_EQ(result->output, "$HOME|a b|");
    EXPECT_EQ(child->poll()->output, "$HOME|a b|"); // the answer stays
}

TEST(ChildProcess, TheHostsOwnDescriptorsAreNotHandedOn) {
    // Without close-on-exec, like many a host's; numbered above what ls opens itself.
    const int low = open("/dev/null", O_RDONLY);
    const int fd = fcntl(low, F_DUPFD, 40);
    close(low);
    ASSERT_GE(fd, 0);
    std::string error;
    auto child = ChildProcess::start({"ls", "/proc/self/fd"}, &error);
    ASSERT_TRUE(child) << error;
    auto result = waitFor(*child);
    close(fd);
    ASSERT_TRUE(result);
    // 0, 1, 2 and the descriptor ls reads the folder with; nothing of ours.
    EXPECT_EQ(result->output.find("\n" + std::to_string(fd) + "\n"), std::string::npos)
        << result->output;
}

TEST(ChildProcess, ReportsItsExitCodeAndAMissingProgram) {
    std::string error;
    auto child = ChildProcess::start({"false"}, &error);
    ASSERT_TRUE(child);
    EXPECT_EQ(waitFor(*child)->exitCode, 1);
    EXPECT_FALSE(ChildProcess::start({"no-such-program-tessivane"}, &error));
    EXPECT_NE(error.find("no-such-program-tessivane"), std::string::npos);
    EXPECT_FALSE(findProgram(""));
    EXPECT_TRUE(findProgram("sh"));
}

TEST(ChildProcess, PollingNeverWaitsAndARunningChildEndsWithItsOwner) {
    std::string error;
    auto child = ChildProcess::start({"sleep", "30"}, &error);
    ASSERT_TRUE(child) << error;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(child->poll());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    const int pid = child->pid();
    child.reset(); // asks it to end; reaped by the reaper, with nobody polling
    for (int i = 0; i < 500 && kill(pid, 0) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_NE(kill(pid, 0), 0); // gone, and not a zombie
}

// Children whose editor closed, with no editor drawing afterwards: a dialog that ends
// on its own, a browser opener let go, and a dialog that ignores the request to end.
TEST(ChildProcess, EveryChildIsReapedAfterItsOwnerWentWithNobodyPolling) {
    std::string error;
    auto ending = ChildProcess::start({"sleep", "0.2"}, &error);
    auto opener = ChildProcess::start({"sleep", "0.3"}, &error, false);
    auto stubborn = ChildProcess::start(
        {"sh", "-c", "trap '' TERM; while :; do sleep 0.1; done 2>/dev/null"}, &error);
    ASSERT_TRUE(ending && opener && stubborn) << error;
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the trap is set
    const int pids[] = {ending->pid(), opener->pid(), stubborn->pid()};
    opener->detach();
    ending.reset();
    opener.reset();
    stubborn.reset();
    for (const int pid : pids) {
        for (int i = 0; i < 1000 && kill(pid, 0) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_NE(kill(pid, 0), 0) << pid;
    }
}

TEST(ChildProcess, WorksInAHostThatIgnoresSIGCHLD) {
    struct sigaction ignore {
    }, saved{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGCHLD, &ignore, &saved);
    std::string error;
    auto picked = ChildProcess::start({"printf", "/home/me/preset.json\n"}, &error);
    auto cancelled = ChildProcess::start({"false"}, &error);
    auto running = ChildProcess::start({"sleep", "30"}, &error);
    ASSERT_TRUE(picked && cancelled && running) << error;
    auto a = waitFor(*picked);
    auto b = waitFor(*cancelled);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const bool stillRunning = !running->poll();
    running.reset();
    sigaction(SIGCHLD, &saved, nullptr);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(fileDialogResult(a->exitCode, a->output).kind, FileDialogResult::Kind::picked);
    EXPECT_EQ(fileDialogResult(b->exitCode, b->output).kind, FileDialogResult::Kind::cancelled);
    EXPECT_TRUE(stillRunning);
}

TEST(FileDialogs, AnswerFromExitCodeAndOutput) {
    auto picked = fileDialogResult(0, "/home/me/my preset.json\n");
    EXPECT_EQ(picked.kind, FileDialogResult::Kind::picked);
    EXPECT_EQ(picked.path, "/home/me/my preset.json");
    EXPECT_EQ(fileDialogResult(0, "/a/no-line-break.json").path, "/a/no-line-break.json");
    EXPECT_EQ(fileDialogResult(1, "").kind, FileDialogResult::Kind::cancelled);
    auto failed = fileDialogResult(255, "");
    EXPECT_EQ(failed.kind, FileDialogResult::Kind::failed);
    EXPECT_FALSE(failed.error.empty());
}

// An answer that is not exactly one path is never taken for a file: the first line of
// "/home/me/a\nb.json" names another file of the folder.
TEST(FileDialogs, AnAnswerThatIsNotOnePathFails) {
    for (const std::string& output :
         {std::string(""), std::string("\n"), std::string("/home/me/a\nb.json\n"),
          std::string("/home/me/a.json\n/home/me/b.json\n"),
          std::string("/home/me/a\0b.json\n", 19), std::string("relative.json\n")}) {
        const auto result = fileDialogResult(0, output);
        EXPECT_EQ(result.kind, FileDialogResult::Kind::failed) << output;
        EXPECT_FALSE(result.error.empty());
        EXPECT_TRUE(result.path.empty());
    }
}

TEST(FileDialogs, ArgumentsOfBothPrograms) {
    FileDialogRequest save{FileDialogRequest::Mode::save, "Export rules",
                           "midi-tessivane-preset.json", "JSON files", "*.json"};
    EXPECT_EQ(zenityArguments(save, "/home/me"),
              (std::vector<std::string>{
                  "zenity", "--file-selection", "--save", "--confirm-overwrite",
                  "--filename=/home/me/midi-tessivane-preset.json", "--title=Export rules",
                  "--file-filter=JSON files | *.json", "--file-filter=All files | *"}));
    EXPECT_EQ(
        kdialogArguments(save, "/home/me"),
        (std::vector<std::string>{"kdialog", "--title", "Export rules", "--getsavefilename",
                                  "/home/me/midi-tessivane-preset.json", "*.json|JSON files"}));
    FileDialogRequest open{FileDialogRequest::Mode::open, "", "", "JSON files", "*.json"};
    EXPECT_EQ(kdialogArguments(open, "/home/me"),
              (std::vector<std::string>{"kdialog", "--getopenfilename", "/home/me",
                                        "*.json|JSON files"}));
}

TEST(FileDialogs, WithoutADialogProgramEveryPanelFailsAtOnce) {
    const char* saved = std::getenv("PATH");
    std::string path = saved ? saved : "";
    setenv("PATH", "/nonexistent-tessivane", 1);
    auto panel = systemFileDialogs()->present({});
    auto result = panel->poll();
    auto opened = systemOpenURL("file:///nowhere");
    setenv("PATH", path.c_str(), 1);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->kind, FileDialogResult::Kind::failed);
    EXPECT_NE(result->error.find("zenity"), std::string::npos);
    const auto state = opened->poll();
    EXPECT_TRUE(state.finished);
    ASSERT_TRUE(state.error);
    EXPECT_NE(state.error->find("xdg-open"), std::string::npos);
}

// A panel killed by a signal (here, as under a small file-size limit, SIGXFSZ on a write
// past it) is told by the signal's name, not by a status it never had.
TEST(FileDialogs, APanelKilledByASignalSaysWhichSignal) {
    const std::string folder = ::testing::TempDir() + "/fake-dialog-" + std::to_string(getpid());
    std::filesystem::create_directories(folder);
    for (const char* program : {"zenity", "xdg-open"}) {
        const std::string script = folder + "/" + program;
        std::ofstream out(script);
        out << "#!/bin/sh\nulimit -f 1\nexec head -c 100000 /dev/zero > \"" << folder
            << "/written\"\n";
        out.close();
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    }
    const char* saved = std::getenv("PATH");
    const std::string path = saved ? saved : "";
    setenv("PATH", (folder + ":" + path).c_str(), 1);
    std::vector<std::string> errors;
    for (const auto mode : {FileDialogRequest::Mode::open, FileDialogRequest::Mode::save}) {
        FileDialogRequest request;
        request.mode = mode;
        auto panel = systemFileDialogs()->present(request);
        std::optional<FileDialogResult> result;
        for (int i = 0; i < 500 && !(result = panel->poll()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->kind, FileDialogResult::Kind::failed);
        errors.push_back(result->error);
    }
    auto opening = systemOpenURL("file:///fine");
    URLOpening::State state;
    for (int i = 0; i < 500 && !state.finished; ++i) {
        state = opening->poll();
        if (!state.finished) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    setenv("PATH", path.c_str(), 1);
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(state.error);
    errors.push_back(*state.error);
    const std::string killed = "killed by signal SIGXFSZ (File size limit exceeded).";
    EXPECT_EQ(errors[0], "The file dialog ended unexpectedly: it was " + killed);
    EXPECT_EQ(errors[1], errors[0]);
    EXPECT_EQ(errors[2], "The web page could not be opened: the opener was " + killed);
}

// The opener's exit is watched: a failure (xdg-open's codes) is told, success is not.
TEST(FileDialogs, AnOpenerThatFailsIsToldAndOneThatSucceedsIsNot) {
    const std::string folder = ::testing::TempDir() + "/fake-opener";
    std::filesystem::create_directories(folder);
    const std::string script = folder + "/xdg-open";
    {
        std::ofstream out(script);
        out << "#!/bin/sh\ncase \"$1\" in *missing*) exit 2;; *broken*) exit 4;; esac\nexit 0\n";
    }
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    const char* saved = std::getenv("PATH");
    const std::string path = saved ? saved : "";
    setenv("PATH", (folder + ":" + path).c_str(), 1);
    struct Case {
        const char* url;
        bool fails;
    };
    for (const Case& c : {Case{"file:///fine", false}, Case{"file:///missing", true},
                          Case{"file:///broken", true}}) {
        auto opening = systemOpenURL(c.url);
        URLOpening::State state;
        for (int i = 0; i < 500 && !state.finished; ++i) {
            state = opening->poll();
            if (!state.finished) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(state.finished) << c.url;
        EXPECT_EQ(state.error.has_value(), c.fails) << c.url;
    }
    setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(openURLFailure(2), "The web page could not be opened: it does not exist.");
    EXPECT_FALSE(openURLFailure(0));
}

} // namespace
} // namespace tessivane::platform::ui
