#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace engine {

struct FileReplaceResult {
    bool replaced = false;  // the new contents are in place under the file's name
    std::string error;      // what went wrong ("PATH: reason"), else empty
    bool ok() const { return replaced && error.empty(); }
};

// Replaces the file at `path` whole with `bytes`, so that a crash or a full disk at any moment
// leaves the old contents or the new, never a mix or an empty file: writes a temporary file of a
// fresh name beside it (created exclusively, so nothing already there is followed, reused or
// written through), checks every write, flushes it to disk, renames it over the old file and
// flushes the folder. Temporaries that earlier, interrupted replacements left are removed first.
// A failure before the rename leaves the old file (replaced false); a folder that cannot be
// flushed after it leaves the new file in place (replaced true), which a power cut could still
// undo. `what` names the contents in errors ("save", "preferences").
FileReplaceResult ReplaceFile(const std::string& path, std::span<const uint8_t> bytes,
                              const std::string& what);

// A rename or removal in `folder` survives a power cut only once the folder is flushed;
// returns an empty string on success, else "FOLDER: reason".
std::string SyncFolderOf(const std::string& path);

}  // namespace engine
