#include "editor/views/RulesDocument.hpp"

#include "model/RuleCoding.hpp"
#include "platform/ui/FileReplacement.hpp"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <new>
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

std::optional<std::string> exportBytes(const std::string& bytes, const std::string& path) {
    const auto refused = [&](const std::string& why) {
        return "The file \"" + fileName(path) + "\" could not be saved: " + why;
    };
    // Every file written here, import reads back.
    if (bytes.size() > maximumRuleFileSize)
        return refused("the rules take " + sizeText(bytes.size()) + ", and rule files hold up to " +
                       sizeText(maximumRuleFileSize) + ".");
    if (const auto limit = platform::ui::fileSizeLimit(); limit && bytes.size() > *limit)
        return refused("the rules take " + sizeText(bytes.size()) +
                       ", and this program may write files of up to " + sizeText(*limit) + ".");
    const auto failure = platform::ui::replaceFileContents(path, bytes);
    if (!failure) return std::nullopt;
    if (failure->notRegularFile) return refused("it is not a regular file.");
    return systemError("saved", path, failure->error);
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
    const std::string folder = platform::ui::folderOf(picked);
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
