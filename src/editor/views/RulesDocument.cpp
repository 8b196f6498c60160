#include "editor/views/RulesDocument.hpp"

#include "model/RuleCoding.hpp"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace tessivane::editor {

namespace {

std::string fileName(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string systemError(const char* what, const std::string& path, int error) {
    return std::string("The file \"") + fileName(path) + "\" could not be " + what + ": " +
           std::strerror(error) + ".";
}

// Reads a whole regular file; a folder or other special file, and one larger than a
// rule file can be, are refused before any of it is read.
std::optional<std::string> readWholeFile(const std::string& path, std::string& contents,
                                         const std::atomic<bool>* cancelled) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return systemError("opened", path, errno);
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return "The file \"" + fileName(path) + "\" is not a regular file.";
    }
    auto tooLarge = [&] {
        close(fd);
        return "The file \"" + fileName(path) + "\" is too large to be a rule file (" +
               std::to_string((std::uint64_t(st.st_size) + 1024 * 1024 - 1) / (1024 * 1024)) +
               " MB; rule files are read up to " +
               std::to_string(maximumRuleFileSize / (1024 * 1024)) + " MB).";
    };
    if (std::uint64_t(st.st_size) > maximumRuleFileSize) return tooLarge();
    contents.clear();
    contents.reserve(std::size_t(st.st_size));
    char buffer[65536];
    for (;;) {
        if (cancelled && cancelled->load(std::memory_order_relaxed)) {
            close(fd);
            return std::string("The import was cancelled.");
        }
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
            // A file that grows while it is read is held to the same limit.
            if (contents.size() + std::size_t(n) > maximumRuleFileSize) {
                st.st_size = off_t(contents.size() + std::size_t(n));
                return tooLarge();
            }
            contents.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            int error = errno;
            close(fd);
            return systemError("read", path, error);
        }
    }
    close(fd);
    return std::nullopt;
}

bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The file a path names once symbolic links are followed (also a link whose target
// does not exist yet: that target is what the user picked); empty after too many links.
std::string followLinks(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::string target(std::size_t(PATH_MAX), '\0');
        const ssize_t n = readlink(path.c_str(), target.data(), target.size());
        if (n <= 0 || std::size_t(n) >= target.size()) return path;
        target.resize(std::size_t(n));
        path = target.front() == '/' ? target : folderOf(path) + "/" + target;
    }
    return {};
}

// Writes `bytes` to a new file beside `target` and renames it over `target`, so that the
// old file is replaced whole or not at all. The temporary name is short, whatever the
// length of the target's. `existing`: the file being replaced, whose permissions the
// new one takes.
bool replaceThroughTemporary(const std::string& target, const std::string& bytes,
                             const struct stat* existing, int& error) {
    std::random_device random;
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%08x", unsigned(random()));
        temporary = folderOf(target) + "/.midi-tessivane-" + suffix;
        // A new file gets what the user's umask allows, like any file the user saves.
        fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        error = errno;
        return false;
    }
    // An existing file keeps its permissions.
    bool written = (!existing || fchmod(fd, existing->st_mode & 07777) == 0) &&
                   writeAll(fd, bytes) && fsync(fd) == 0;
    error = errno;
    if (close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written && rename(temporary.c_str(), target.c_str()) == 0) return true;
    if (written) error = errno;
    unlink(temporary.c_str());
    return false;
}

// Overwrites an existing file in place, for when no temporary file can be made beside
// it. The room is claimed before the first byte is written, and should a write fail
// all the same the old contents are put back.
bool writeInPlace(const std::string& target, const std::string& bytes, int& error) {
    const int fd = open(target.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        error = errno;
        return false;
    }
    std::string old;
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
            old.append(buffer, std::size_t(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            error = errno;
            close(fd);
            return false;
        }
    }
    if (bytes.size() > old.size()) {
        const int rc = posix_fallocate(fd, 0, off_t(bytes.size()));
        if (rc != 0 && rc != EOPNOTSUPP && rc != EINVAL) {
            error = rc;
            close(fd);
            return false;
        }
    }
    auto putAt0 = [&](const std::string& contents) {
        return lseek(fd, 0, SEEK_SET) == 0 && writeAll(fd, contents) &&
               ftruncate(fd, off_t(contents.size())) == 0 && fsync(fd) == 0;
    };
    if (putAt0(bytes)) {
        if (close(fd) == 0) return true;
        error = errno;
        return false;
    }
    error = errno;
    putAt0(old);
    close(fd);
    return false;
}

} // namespace

model::DecodeResult<RulesDocument> RulesDocument::read(std::string_view contents) {
    model::DecodeResult<model::PluginData> data = model::readPluginData(contents);
    if (!data) return data.error();
    return RulesDocument{std::move(data.value())};
}

std::string RulesDocument::write() const {
    return model::writePluginData(data);
}

ReadOutcome readRulesFile(const std::string& path, const std::atomic<bool>* cancelled) {
    ReadOutcome outcome;
    try {
        // Security-scoped access would start here; access to a picked file is never refused.
        std::string contents;
        if (auto error = readWholeFile(path, contents, cancelled)) {
            outcome.error = std::move(error);
            return outcome;
        }
        model::DecodeResult<RulesDocument> document = RulesDocument::read(contents);
        if (!document) {
            outcome.error = document.error().what();
            return outcome;
        }
        outcome.data = std::move(document->data);
    } catch (const std::bad_alloc&) {
        outcome.data.reset();
        outcome.error = "The file \"" + fileName(path) +
                        "\" could not be read: there is not enough memory for it.";
    }
    return outcome;
}

struct RulesFileReader::Shared {
    std::atomic<bool> cancelled{false};
    std::atomic<bool> done{false};
    ReadOutcome outcome; // written by the thread before `done`, read after it
    bool taken = false;
};

RulesFileReader::RulesFileReader(std::string path) : shared_(std::make_shared<Shared>()) {
    thread_ = std::thread([shared = shared_, path = std::move(path)] {
        try {
            shared->outcome = readRulesFile(path, &shared->cancelled);
        } catch (...) {
            shared->outcome = ReadOutcome{std::nullopt, "The file could not be read."};
        }
        shared->done.store(true, std::memory_order_release);
    });
}

RulesFileReader::~RulesFileReader() {
    shared_->cancelled.store(true, std::memory_order_relaxed);
    if (thread_.joinable()) thread_.join();
}

std::optional<ReadOutcome> RulesFileReader::poll() {
    if (shared_->taken || !shared_->done.load(std::memory_order_acquire)) return std::nullopt;
    shared_->taken = true;
    if (thread_.joinable()) thread_.join(); // it has ended: this does not wait
    return std::move(shared_->outcome);
}

ImportOutcome importedRules(ReadOutcome read) {
    ImportOutcome outcome;
    if (!read.data) {
        outcome.error = std::move(read.error);
        return outcome;
    }
    // Rules no entry can hold are kept as stored, as a reload keeps them.
    outcome.rules = loadedList(read.data->rules);
    return outcome;
}

ImportOutcome importRulesFile(const std::string& path) {
    return importedRules(readRulesFile(path));
}

std::string exportPath(const std::string& picked) {
    std::string name = fileName(picked);
    if (name.empty() || name.find('.') != std::string::npos) return picked;
    struct stat st {};
    // An existing file (or link) is what the user picked and the panel confirmed.
    if (lstat(picked.c_str(), &st) == 0) return picked;
    std::string withExtension = picked + std::string(ruleFileExtension);
    if (lstat(withExtension.c_str(), &st) == 0) return picked;
    // A name at the file system's limit stays as typed.
    const std::string folder = folderOf(picked);
    const long nameMax = pathconf(folder.c_str(), _PC_NAME_MAX);
    if (name.size() + ruleFileExtension.size() > std::size_t(nameMax > 0 ? nameMax : NAME_MAX))
        return picked;
    return withExtension;
}

std::optional<std::string> exportRulesFile(const RuleList& rules, const std::string& path) {
    const std::string bytes = RulesDocument{model::PluginData{toRules(rules)}}.write();
    const std::string target = followLinks(path);
    if (target.empty()) return systemError("saved", path, ELOOP);

    struct stat existing {};
    const bool exists = stat(target.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode))
        return "The file \"" + fileName(path) + "\" could not be saved: it is not a regular file.";
    // Replacing the file would give it to us and cut its other names: a file of another
    // owner, or one with several names, is written in place instead.
    const bool replaceable = !exists || (existing.st_uid == geteuid() && existing.st_nlink == 1);
    if (replaceable) {
        int tempError = 0;
        if (replaceThroughTemporary(target, bytes, exists ? &existing : nullptr, tempError))
            return std::nullopt;
        // A folder that cannot take a new file (read-only, no permission) may still hold
        // a file we may write: then write that in place. Any other failure is reported.
        const bool folderRefused =
            tempError == EACCES || tempError == EPERM || tempError == EROFS || tempError == EDQUOT;
        if (!exists || !folderRefused) return systemError("saved", path, tempError);
    }
    int writeError = 0;
    if (writeInPlace(target, bytes, writeError)) return std::nullopt;
    return systemError("saved", path, writeError);
}

} // namespace tessivane::editor
