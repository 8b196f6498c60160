/*
 * Loads and saves rule files for the editor. RulesDocument wraps PluginData and hands its text
 * form to the model's reader and writer. An import reads the whole file, decodes it and converts
 * its rules, stopping at the first step that fails. An export encodes the rules, writes them to a
 * hidden temporary file beside the target, flushes it and renames it over the target. File-system
 * failures become one sentence, built from the failing call's errno.
 */
#include "editor/RulesDocument.hpp"

#include "model/RuleCoding.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace tessivane::editor {

namespace {

// The part after the last slash, e.g. "/home/u/r.json" gives "r.json"; a path with no slash comes
// back whole.
std::string fileName(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// With ("opened", "/x/r.json", ENOENT), gives "The file "r.json" could not be opened: " followed
// by the system's text for ENOENT and a full stop.
std::string systemError(const char* what, const std::string& path, int error) {
    return std::string("The file \"") + fileName(path) + "\" could not be " + what + ": " +
           std::strerror(error) + ".";
}

// Reads a whole regular file; a folder or other special file is refused.
std::optional<std::string> readWholeFile(const std::string& path, std::string& contents) {
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer before fstat can refuse it.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return systemError("opened", path, errno);
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return "The file \"" + fileName(path) + "\" is not a regular file.";
    }
    contents.clear();
    char buffer[65536];
    for (;;) {
        // Reads until end of file and retries a read that a signal interrupted; errno is saved
        // before close can change it.
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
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

// Loops because write may take fewer bytes than asked. EINTR retries; any other error returns
// false and leaves errno for the caller.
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

} // namespace

model::DecodeResult<RulesDocument> RulesDocument::read(std::string_view contents) {
    model::DecodeResult<model::PluginData> data = model::readPluginData(contents);
    if (!data) return data.error();
    return RulesDocument{std::move(data.value())};
}

std::string RulesDocument::write() const {
    return model::writePluginData(data);
}

ImportOutcome importRulesFile(const std::string& path) {
    ImportOutcome outcome;
    // Security-scoped access would start here; access to a picked file is never refused.
    std::string contents;
    // Each failed step's message goes into outcome.error and outcome.rules stays unset, so a
    // failed import gives no partial list.
    if (auto error = readWholeFile(path, contents)) {
        outcome.error = std::move(error);
        return outcome;
    }
    model::DecodeResult<RulesDocument> document = RulesDocument::read(contents);
    if (!document) {
        outcome.error = document.error().what();
        return outcome;
    }
    ImportedList converted = importedList(document->data.rules);
    if (!converted.list) {
        outcome.error =
            converted.failure ? converted.failure->description : "The rules could not be read.";
        return outcome;
    }
    outcome.rules = std::move(converted.list);
    return outcome;
}

// A bare name gets the extension unless something, even a dangling link (lstat), already has the
// longer name. For example "/u/preset" becomes "/u/preset.json", while "my.rules", or a path
// ending in a slash, is kept.
std::string exportPath(const std::string& picked) {
    std::string name = fileName(picked);
    if (name.empty() || name.find('.') != std::string::npos) return picked;
    std::string withExtension = picked + std::string(ruleFileExtension);
    struct stat st {};
    if (lstat(withExtension.c_str(), &st) == 0) return picked;
    return withExtension;
}

std::optional<std::string> exportRulesFile(const RuleList& rules, const std::string& path) {
    const std::string bytes = RulesDocument{model::PluginData{toRules(rules)}}.write();
    std::size_t slash = path.rfind('/');
    // For "/a/b.json" the folder is "/a/" and the temporary file is "/a/.b.json.tmp" plus a random
    // number; with no slash it is "./.b.json.tmp…".
    std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
    std::random_device random;
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        temporary = folder + (slash == std::string::npos ? "/" : "") + "." + fileName(path) +
                    ".tmp" + std::to_string(random());
        // O_EXCL never opens an existing file. Only a name clash (EEXIST) tries another random
        // name, up to eight times.
        fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return systemError("saved", path, errno);
    bool written = writeAll(fd, bytes) && fsync(fd) == 0;
    // The first failing call's errno is kept: a close error counts only when the writes succeeded.
    int error = errno;
    if (close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    // When the write succeeded, the error is the rename's. The temporary file is removed either
    // way, so no hidden copy stays behind.
    if (!written || rename(temporary.c_str(), path.c_str()) != 0) {
        if (written) error = errno;
        unlink(temporary.c_str());
        return systemError("saved", path, error);
    }
    return std::nullopt;
}

} // namespace tessivane::editor
