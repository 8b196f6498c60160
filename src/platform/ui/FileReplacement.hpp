#pragma once
// Writing a file the user picked, safely: the file is replaced whole or not at all, keeps
// what it carries beside its contents, and nothing is left behind by a failure. The
// editor's export writes rule files through it.
//
// Threads: any; each call works on its own files.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessivane::platform::ui {

// Why replaceFileContents wrote nothing (or put the old contents back).
struct FileWriteFailure {
    bool notRegularFile = false; // the path names a folder or another special file
    int error = 0;               // else the system's error number (errno)
};

// Writes `bytes` as the whole contents of the file at `path`: through symbolic links to
// their target (also one that does not exist yet). Normally through a temporary file
// beside it, renamed over it, so that an existing file is replaced whole or not at all
// and keeps its group, extended attributes and mode. A file of another owner or with
// several names, one whose group or attributes the new file cannot take, or one in a
// folder that takes no new file, is overwritten in place: the part of the old contents
// that the new ones cover is kept aside (so never more than `bytes`, whatever the old
// file's size) and put back should a write fail. No temporary file outlives a failure.
//
// It does not check the process's file-size limit (fileSizeLimit): a write past it
// raises SIGXFSZ, so a caller refuses such contents first.
std::optional<FileWriteFailure> replaceFileContents(const std::string& path,
                                                    std::string_view bytes);

// The largest file this process may write (the soft file-size resource limit), when
// limited; writing past it raises SIGXFSZ, which ends the host unless it handles that signal.
std::optional<std::uint64_t> fileSizeLimit();

// The folder part of `path`: "." for a bare name, "/" for a file at the root.
std::string folderOf(const std::string& path);

} // namespace tessivane::platform::ui
