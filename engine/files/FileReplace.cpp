/*
 * Swaps a file's contents by way of a temporary in the same folder. ReplaceFile clears leftovers,
 * writes, flushes and closes the temporary, renames it over the target and then has SyncFolderOf
 * flush the folder entry. The order matters: a rename before the data is flushed could leave an
 * incomplete file under the real name after a power cut. Failures are reported as text built from
 * errno, so each message must be made before another call can change it.
 */
#include "engine/files/FileReplace.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace engine {

namespace {

std::string Failure(const std::string& path, const std::string& what) {
    return path + ": " + what + " (" + std::strerror(errno) + ")";
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool WriteAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        // write may take only part of the bytes, so the loop goes on from where it stopped.
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            // Interrupted by a signal before anything was written; the same bytes are tried again.
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Only names are removed: a link planted here goes, never what it points at.
void RemoveLeftoverTemporaries(const std::string& path) {
    // Covers the names made from the template in ReplaceFile; the two must stay in step.
    const std::string prefix = BaseName(path) + ".tmp";
    DIR* dir = ::opendir(FolderOf(path).c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.compare(0, prefix.size(), prefix) == 0) ::unlinkat(::dirfd(dir), name.c_str(), 0);
    }
    ::closedir(dir);
}

}  // namespace

std::string SyncFolderOf(const std::string& path) {
    const std::string folder = FolderOf(path);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return Failure(folder, "cannot open the folder to flush it");
    const bool ok = ::fsync(fd) == 0;
    // Built before the close, which could change errno.
    const std::string error = ok ? "" : Failure(folder, "cannot flush the folder");
    ::close(fd);
    return error;
}

FileReplaceResult ReplaceFile(const std::string& path, std::span<const uint8_t> bytes,
                              const std::string& what) {
    RemoveLeftoverTemporaries(path);
    // Private to the user (mode 0600): saves and preferences are nobody else's.
    std::string temporary = path + ".tmp-XXXXXX";
    // Fills in the X characters in place, so `temporary` holds the real name from here on.
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return {false, Failure(path + ".tmp-*", "cannot create the temporary " + what + " file")};
    std::string error;
    if (!WriteAll(fd, bytes.data(), bytes.size()))
        error = Failure(temporary, "cannot write the " + what);
    else if (::fsync(fd) != 0)
        error = Failure(temporary, "cannot flush the " + what + " to disk");
    // Closed whatever happened before, but an earlier error is the one reported.
    if (::close(fd) != 0 && error.empty()) error = Failure(temporary, "cannot close the " + what);
    if (error.empty() && ::rename(temporary.c_str(), path.c_str()) != 0)
        error = Failure(path, "cannot replace the " + what + " file");
    if (!error.empty()) {
        ::unlink(temporary.c_str());
        // The temporary is gone and the file at `path` is untouched.
        return {false, error};
    }
    return {true, SyncFolderOf(path)};
}

}  // namespace engine
