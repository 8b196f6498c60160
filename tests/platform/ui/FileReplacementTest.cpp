// Writing a file the user picked: through links, replaced whole through a temporary file
// or written in place where a replacement would change what the file is (its owner, its
// other names, its group or attributes, a folder that takes no new file), and nothing
// left behind by a failure.

#include "platform/ui/FileReplacement.hpp"
#include "support/Files.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <linux/capability.h>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace tessivane::platform::ui {
namespace {

namespace fs = std::filesystem;

// Drops, for this thread and while it lives, the capabilities that let root write
// where permissions forbid it, so that the folder's and file's permissions count.
class NoFilePermissionOverride {
  public:
    NoFilePermissionOverride() {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        if (syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct data[2] = {saved_[0], saved_[1]};
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER, CAP_LINUX_IMMUTABLE})
            data[cap / 32].effective &= ~(1u << (cap % 32));
        dropped_ = syscall(SYS_capset, &header_, data) == 0;
    }
    ~NoFilePermissionOverride() {
        if (dropped_) syscall(SYS_capset, &header_, saved_);
    }

  private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool dropped_ = false;
};

// The exit code of `work` run in a child process (a fresh run of this test up to here),
// for what must not touch the test process: mounts, another user, address-space limits.
// The child exits with cannotSetUp when the machine does not let it prepare its ground,
// and says on its standard error what went wrong otherwise.
constexpr int cannotSetUp = 77;
int exitCodeInChild(const std::function<int()>& work) {
    static int code = -1;
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        std::_Exit(work()),
        [](int status) {
            code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return code == 0 || code == cannotSetUp;
        },
        "");
    return code;
}

using testsupport::addressSpaceLimitsWork;

// A folder of this process's own under the test's temporary folder, removed with what it
// holds (and what is mounted on it) when the object goes.
struct ProcessFolder {
    fs::path path;
    explicit ProcessFolder(const std::string& prefix)
        : path(fs::path(::testing::TempDir()) / (prefix + std::to_string(getpid()))) {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~ProcessFolder() {
        umount2(path.c_str(), MNT_DETACH);
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    ProcessFolder(const ProcessFolder&) = delete;
    ProcessFolder& operator=(const ProcessFolder&) = delete;
};

using testsupport::filesIn;
using testsupport::readFile;
using testsupport::writeFile;

struct FileReplacementInFolder : ::testing::Test {
    ProcessFolder scratch{"file-replacement-"};
    const fs::path& folder = scratch.path;
};

// The file the user picked is the file written, whatever stands at that name.
TEST_F(FileReplacementInFolder, WritesThePickedFileThroughLinksKeepingItsPermissions) {
    const std::string contents = R"({"rules":[]})";
    // A link to a file elsewhere: the linked file gets the contents, the link stays a link.
    fs::create_directories(folder / "elsewhere");
    const std::string target = writeFile(folder / "elsewhere" / "target.json", "old");
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink("elsewhere/target.json", folder / "link.json");
    EXPECT_FALSE(replaceFileContents((folder / "link.json").string(), contents));
    EXPECT_TRUE(fs::is_symlink(folder / "link.json"));
    EXPECT_EQ(readFile(target), contents);
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // A link whose target does not exist yet: the target is made.
    fs::create_symlink("elsewhere/new.json", folder / "dangling.json");
    EXPECT_FALSE(replaceFileContents((folder / "dangling.json").string(), contents));
    EXPECT_EQ(readFile(folder / "elsewhere" / "new.json"), contents);
    EXPECT_TRUE(fs::is_symlink(folder / "dangling.json"));

    // The longest name the file system takes (the temporary name must not be longer).
    const fs::path longName = folder / (std::string(250, 'n') + ".json");
    const auto failure = replaceFileContents(longName.string(), contents);
    EXPECT_FALSE(failure) << std::strerror(failure ? failure->error : 0);
    EXPECT_EQ(readFile(longName), contents);
    // Nothing else is left in the folders.
    std::size_t entries = 0;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        entries += fs::is_regular_file(e.symlink_status());
    EXPECT_EQ(entries, 3u);
}

TEST_F(FileReplacementInFolder, AFolderOrALinkLoopIsNotWritten) {
    fs::create_directories(folder / "a-folder");
    const auto intoFolder = replaceFileContents((folder / "a-folder").string(), "x");
    ASSERT_TRUE(intoFolder);
    EXPECT_TRUE(intoFolder->notRegularFile);
    fs::create_symlink("loop-b", folder / "loop-a");
    fs::create_symlink("loop-a", folder / "loop-b");
    const auto looped = replaceFileContents((folder / "loop-a").string(), "x");
    ASSERT_TRUE(looped);
    EXPECT_FALSE(looped->notRegularFile);
    EXPECT_EQ(looped->error, ELOOP);
    EXPECT_EQ(filesIn(folder), (std::vector<std::string>{"a-folder", "loop-a", "loop-b"}));
}

TEST_F(FileReplacementInFolder, AFileInAReadOnlyFolderIsWrittenInPlaceAndAFailureKeepsTheOldFile) {
    NoFilePermissionOverride asAUser; // root would write anywhere
    const std::string contents = R"({"rules":[]})";
    fs::create_directories(folder / "locked");
    const std::string writable =
        writeFile(folder / "locked" / "writable.json", std::string(100000, 'x'));
    const std::string readOnly = writeFile(folder / "locked" / "read-only.json", "old rules");
    fs::permissions(readOnly, fs::perms::owner_read);
    fs::permissions(folder / "locked", fs::perms::owner_read | fs::perms::owner_exec);

    const auto inPlace = replaceFileContents(writable, contents);
    EXPECT_FALSE(inPlace) << std::strerror(inPlace ? inPlace->error : 0);
    EXPECT_EQ(readFile(writable), contents); // shorter than before: nothing of the old is left

    const auto refused = replaceFileContents(readOnly, contents);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->error, EACCES);
    EXPECT_EQ(readFile(readOnly), "old rules");
    const auto unmade = replaceFileContents((folder / "locked" / "new.json").string(), contents);
    ASSERT_TRUE(unmade);
    EXPECT_EQ(unmade->error, EACCES);
    EXPECT_FALSE(fs::exists(folder / "locked" / "new.json"));
    fs::permissions(folder / "locked", fs::perms::owner_all);
    EXPECT_EQ(filesIn(folder / "locked"),
              (std::vector<std::string>{"read-only.json", "writable.json"}));
}

// A full file system (a small tmpfs mounted in a mount namespace of the child's own)
// refuses the new file and the room to write in place alike; old files stay whole and
// no temporary file is left.
TEST(FileReplacement, AFullFileSystemRefusesTheWriteAndKeepsTheOldFiles) {
    const int code = exitCodeInChild([] {
        const ProcessFolder scratch("full-");
        const fs::path& folder = scratch.path;
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0)
            return cannotSetUp;
        std::ofstream(folder / "replaced.json") << "old rules";
        std::ofstream(folder / "linked.json") << "linked rules";
        fs::create_hard_link(folder / "linked.json", folder / "other-name.json");
        const std::string big(100'000, 'x');
        int failures = 0;
        for (const char* name : {"replaced.json", "linked.json", "new.json"}) {
            const auto failure = replaceFileContents((folder / name).string(), big);
            if (!failure || failure->error != ENOSPC) {
                std::fprintf(stderr, "%s: %s\n", name,
                             failure ? std::strerror(failure->error) : "written");
                ++failures;
            }
        }
        if (readFile(folder / "replaced.json") != "old rules" ||
            readFile(folder / "linked.json") != "linked rules" ||
            filesIn(folder) !=
                std::vector<std::string>{"linked.json", "other-name.json", "replaced.json"}) {
            std::fprintf(stderr, "the old files changed or another file was left\n");
            ++failures;
        }
        return failures;
    });
    if (code == cannotSetUp) GTEST_SKIP() << "no tmpfs can be mounted here";
}

// As a user (nobody, in group "users" too): replacing a file keeps its group, extended
// attributes and mode; a file whose group the user is not in is written in place, so
// that it keeps them as well.
TEST(FileReplacement, KeepsTheGroupExtendedAttributesAndModeOfTheFile) {
    const int code = exitCodeInChild([] {
        constexpr uid_t nobody = 65534;
        constexpr gid_t nogroup = 65534, users = 100, daemonGroup = 1;
        if (geteuid() != 0) return cannotSetUp;
        const ProcessFolder scratch("attributes-"); // the user removes it: it is the owner
        const fs::path& folder = scratch.path;
        struct Case {
            const char* name;
            gid_t group;
            mode_t mode;
            bool replaced; // else written in place, the same inode
        };
        const Case cases[] = {{"shared.json", users, 0664, true},
                              {"foreign.json", daemonGroup, 0640, false}};
        bool attributes = true;
        for (const Case& c : cases) {
            const std::string path = (folder / c.name).string();
            std::ofstream(path) << "old rules";
            if (chown(path.c_str(), nobody, c.group) != 0 || chmod(path.c_str(), c.mode) != 0)
                return cannotSetUp;
            attributes = attributes && setxattr(path.c_str(), "user.origin", "kept", 4, 0) == 0;
        }
        const gid_t groups[] = {users};
        if (chown(folder.c_str(), nobody, nogroup) != 0 || setgroups(1, groups) != 0 ||
            setgid(nogroup) != 0 || setuid(nobody) != 0)
            return cannotSetUp;
        umask(022);
        const std::string expected = R"({"rules":[]})";
        int failures = 0;
        for (const Case& c : cases) {
            const std::string path = (folder / c.name).string();
            struct stat before {};
            struct stat after {};
            stat(path.c_str(), &before);
            const auto failure = replaceFileContents(path, expected);
            stat(path.c_str(), &after);
            char origin[16] = {};
            const bool originKept =
                !attributes || getxattr(path.c_str(), "user.origin", origin, sizeof origin) == 4;
            if (failure || readFile(path) != expected || after.st_gid != c.group ||
                (after.st_mode & 07777) != c.mode || !originKept ||
                (after.st_ino != before.st_ino) != c.replaced) {
                std::fprintf(stderr, "%s: %s, group %u, mode %o, attribute %s, inode %s\n", c.name,
                             failure ? std::strerror(failure->error) : "written",
                             unsigned(after.st_gid), unsigned(after.st_mode & 07777), origin,
                             after.st_ino == before.st_ino ? "kept" : "new");
                ++failures;
            }
        }
        if (filesIn(folder).size() != 2) {
            std::fprintf(stderr, "a temporary file was left\n");
            ++failures;
        }
        return failures;
    });
    if (code == cannotSetUp) GTEST_SKIP() << "cannot act as the user nobody here";
}

// A file written in place (it has another name) is not read whole to keep it safe: only
// what the new contents cover is kept aside, so a file of gigabytes takes no more memory
// than the new contents.
TEST(FileReplacement, AHugeFileWrittenInPlaceIsNotReadWhole) {
    if (!addressSpaceLimitsWork())
        GTEST_SKIP() << "a sanitizer's runtime reserves more address space than the limit";
    const int code = exitCodeInChild([] {
        const ProcessFolder scratch("huge-in-place-");
        const fs::path& folder = scratch.path;
        const std::string path = (folder / "huge.json").string();
        std::ofstream(path) << "old";
        fs::resize_file(path, 6ull << 30); // sparse: it takes no room on the disk
        fs::create_hard_link(path, folder / "other-name.json");
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = 300ull * 1024 * 1024;
        setrlimit(RLIMIT_AS, &limit);
        const std::string contents = R"({"rules":[]})";
        const auto failure = replaceFileContents(path, contents);
        if (failure || readFile(folder / "other-name.json") != contents) {
            std::fprintf(stderr, "%s\n",
                         failure ? std::strerror(failure->error) : "other contents");
            return 1;
        }
        return 0;
    });
    EXPECT_EQ(code, 0);
}

} // namespace
} // namespace tessivane::platform::ui
