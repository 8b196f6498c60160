#include "platform/ui/FileReplacement.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace tessivane::platform::ui {

namespace {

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
Replaced replaceThroughTemporary(const std::string& target, std::string_view bytes,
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
bool writeInPlace(const std::string& target, std::string_view bytes, int& error) {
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

} // namespace

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::optional<std::uint64_t> fileSizeLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::nullopt;
    return std::uint64_t(limit.rlim_cur);
}

std::optional<FileWriteFailure> replaceFileContents(const std::string& path,
                                                    std::string_view bytes) {
    const std::string target = followLinks(path);
    if (target.empty()) return FileWriteFailure{false, ELOOP};

    struct stat existing {};
    const bool exists = stat(target.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode)) return FileWriteFailure{true, 0};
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
            if (!exists || !folderRefused) return FileWriteFailure{false, tempError};
        }
        }
    }
    int writeError = 0;
    if (writeInPlace(target, bytes, writeError)) return std::nullopt;
    return FileWriteFailure{false, writeError};
}

} // namespace tessivane::platform::ui
