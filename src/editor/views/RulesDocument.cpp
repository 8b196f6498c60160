#include "editor/views/RulesDocument.hpp"

#include "model/RuleCoding.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <new>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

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

// A size for a message, rounded up, in the binary units the limits are set in: in KiB
// below a mebibyte, else in MiB.
std::string sizeText(std::uint64_t bytes) {
    constexpr std::uint64_t kib = 1024, mib = 1024 * 1024;
    if (bytes < mib) return std::to_string((bytes + kib - 1) / kib) + " KiB";
    return std::to_string((bytes + mib - 1) / mib) + " MiB";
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
               sizeText(std::uint64_t(st.st_size)) + "; rule files are read up to " +
               sizeText(maximumRuleFileSize) + ").";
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

// Writes all of `bytes` at `offset`.
bool writeAllAt(int fd, std::string_view bytes, off_t offset) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            pwrite(fd, bytes.data() + done, bytes.size() - done, offset + off_t(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Reads `size` bytes from the start of a file, or fewer where it ends.
bool readPrefix(int fd, std::size_t size, std::string& into, int& error) {
    into.resize(size);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = pread(fd, into.data() + done, size - done, off_t(done));
        if (n > 0) {
            done += std::size_t(n);
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            error = errno;
            return false;
        }
    }
    into.resize(done);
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

// The names of a file's extended attributes; a file system without them has none.
std::optional<std::vector<std::string>>
attributeNames(const std::function<ssize_t(char*, size_t)>& list) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t size = list(nullptr, 0);
        if (size < 0) {
            if (errno == ENOTSUP) return std::vector<std::string>{};
            return std::nullopt;
        }
        std::string names(std::size_t(size), '\0');
        const ssize_t got = list(names.data(), names.size());
        if (got < 0 && errno == ERANGE) continue; // it grew meanwhile
        if (got < 0) return std::nullopt;
        std::vector<std::string> out;
        for (std::size_t at = 0; at < std::size_t(got);) {
            const std::size_t end = names.find('\0', at);
            out.emplace_back(names, at, end - at);
            at = end + 1;
        }
        return out;
    }
    return std::nullopt;
}

std::optional<std::string> attributeValue(const std::function<ssize_t(void*, size_t)>& get) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t size = get(nullptr, 0);
        if (size < 0) return std::nullopt;
        std::string value(std::size_t(size), '\0');
        const ssize_t got = get(value.data(), value.size());
        if (got < 0 && errno == ERANGE) continue;
        if (got < 0) return std::nullopt;
        value.resize(std::size_t(got));
        return value;
    }
    return std::nullopt;
}

// Gives the new file `fd` what the file it replaces carries beside its contents: its
// group, its extended attributes (access lists and labels among them) and its mode. The
// owner is ours on both. False when any of that cannot be given.
bool keepAttributes(int fd, const std::string& old, const struct stat& existing) {
    struct stat made {};
    if (fstat(fd, &made) != 0) return false;
    if (made.st_gid != existing.st_gid && fchown(fd, uid_t(-1), existing.st_gid) != 0) return false;
    const auto oldNames =
        attributeNames([&](char* list, size_t size) { return listxattr(old.c_str(), list, size); });
    const auto newNames =
        attributeNames([&](char* list, size_t size) { return flistxattr(fd, list, size); });
    if (!oldNames || !newNames) return false;
    // What the folder gave the new file (an inherited access list) and the old one lacks.
    for (const std::string& name : *newNames)
        if (std::find(oldNames->begin(), oldNames->end(), name) == oldNames->end() &&
            fremovexattr(fd, name.c_str()) != 0)
            return false;
    for (const std::string& name : *oldNames) {
        const auto value = attributeValue([&](void* into, size_t size) {
            return getxattr(old.c_str(), name.c_str(), into, size);
        });
        if (!value) return false;
        const auto current = attributeValue(
            [&](void* into, size_t size) { return fgetxattr(fd, name.c_str(), into, size); });
        // A label the system set already is left alone: setting it again may be refused.
        if (current == value) continue;
        if (fsetxattr(fd, name.c_str(), value->data(), value->size(), 0) != 0) return false;
    }
    // Last: a change of group clears the set-group-ID bit.
    return fchmod(fd, existing.st_mode & 07777) == 0;
}

enum class Replaced { yes, failed, attributesNotKept };

// Writes `bytes` to a new file beside `target` and renames it over `target`, so that the
// old file is replaced whole or not at all. The temporary name is short, whatever the
// length of the target's. `existing`: the file being replaced, whose group, extended
// attributes and mode the new one takes (else nothing is replaced). The temporary file
// is removed on every failure.
Replaced replaceThroughTemporary(const std::string& target, const std::string& bytes,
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
        return Replaced::failed;
    }
    if (existing && !keepAttributes(fd, target, *existing)) {
        close(fd);
        unlink(temporary.c_str());
        return Replaced::attributesNotKept;
    }
    bool written = writeAllAt(fd, bytes, 0) && fsync(fd) == 0;
    error = errno;
    if (close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written && rename(temporary.c_str(), target.c_str()) == 0) return Replaced::yes;
    if (written) error = errno;
    unlink(temporary.c_str());
    return Replaced::failed;
}

// Overwrites an existing file in place, for when it cannot be replaced. The room is
// claimed before the first byte is written. The old file's tail is cut only once the
// new contents are on the disk, so only the part they cover is kept aside (never more
// than the new contents, whatever the old file's size), and put back should a write
// fail.
bool writeInPlace(const std::string& target, const std::string& bytes, int& error) {
    const int fd = open(target.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        error = errno;
        return false;
    }
    struct stat st {};
    std::string covered;
    if (fstat(fd, &st) != 0) {
        error = errno;
        close(fd);
        return false;
    }
    const std::size_t oldSize = std::size_t(st.st_size);
    if (!readPrefix(fd, std::min(oldSize, bytes.size()), covered, error)) {
        close(fd);
        return false;
    }
    int failure = 0;
    if (bytes.size() > oldSize) {
        const int rc = posix_fallocate(fd, 0, off_t(bytes.size()));
        if (rc != 0 && rc != EOPNOTSUPP && rc != EINVAL) failure = rc;
    }
    if (failure == 0) {
        if (writeAllAt(fd, bytes, 0) && fsync(fd) == 0 &&
            (bytes.size() >= oldSize || ftruncate(fd, off_t(bytes.size())) == 0)) {
            // A failure to make the cut durable is reported; the old tail is gone by then.
            if (fsync(fd) == 0 && close(fd) == 0) return true;
            error = errno;
            return false;
        }
        failure = errno;
    }
    error = failure;
    // Neither the old size nor anything past the new contents was touched: putting back
    // what they covered, and the old size, restores the file without writing further.
    const bool restored = writeAllAt(fd, covered, 0) &&
                          (bytes.size() <= oldSize || ftruncate(fd, off_t(oldSize)) == 0);
    if (restored) fsync(fd); // the error reported is the write's, whatever this gives
    close(fd);
    return false;
}

// The largest file this process may write (the soft file-size resource limit); writing
// past it would raise SIGXFSZ, which ends the host unless it handles that signal.
std::optional<std::uint64_t> fileSizeLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::nullopt;
    return std::uint64_t(limit.rlim_cur);
}

std::optional<std::string> exportBytes(const std::string& bytes, const std::string& path) {
    const auto refused = [&](const std::string& why) {
        return "The file \"" + fileName(path) + "\" could not be saved: " + why;
    };
    // Every file written here, import reads back.
    if (bytes.size() > maximumRuleFileSize)
        return refused("the rules take " + sizeText(bytes.size()) + ", and rule files hold up to " +
                       sizeText(maximumRuleFileSize) + ".");
    if (const auto limit = fileSizeLimit(); limit && bytes.size() > *limit)
        return refused("the rules take " + sizeText(bytes.size()) +
                       ", and this program may write files of up to " + sizeText(*limit) + ".");
    const std::string target = followLinks(path);
    if (target.empty()) return systemError("saved", path, ELOOP);

    struct stat existing {};
    const bool exists = stat(target.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode)) return refused("it is not a regular file.");
    // Replacing the file would give it to us and cut its other names: a file of another
    // owner, or one with several names, is written in place instead, and so is one whose
    // group or extended attributes the new file could not take.
    const bool replaceable = !exists || (existing.st_uid == geteuid() && existing.st_nlink == 1);
    if (replaceable) {
        int tempError = 0;
        switch (replaceThroughTemporary(target, bytes, exists ? &existing : nullptr, tempError)) {
        case Replaced::yes:
            return std::nullopt;
        case Replaced::attributesNotKept:
            break;
        case Replaced::failed: {
            // A folder that cannot take a new file (read-only, no permission, no room)
            // may still hold a file we may write: then write that in place. Any other
            // failure is reported.
            const bool folderRefused = tempError == EACCES || tempError == EPERM ||
                                       tempError == EROFS || tempError == EDQUOT ||
                                       tempError == ENOSPC;
            if (!exists || !folderRefused) return systemError("saved", path, tempError);
        }
        }
    }
    int writeError = 0;
    if (writeInPlace(target, bytes, writeError)) return std::nullopt;
    return systemError("saved", path, writeError);
}

} // namespace

model::DecodeResult<RulesDocument> RulesDocument::read(std::string_view contents) {
    // The error is the alert's text: for a file of the current form, its own fault.
    model::DecodeResult<model::PluginData> data = model::readPluginDataExplained(contents);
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
    try {
        return exportBytes(RulesDocument{model::PluginData{toRules(rules)}}.write(), path);
    } catch (const std::bad_alloc&) {
        return "The file \"" + fileName(path) +
               "\" could not be saved: there is not enough memory for the rules.";
    }
}

} // namespace tessivane::editor
