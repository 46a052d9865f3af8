/*
 * Puts its own write() and fsync() ahead of the C library's and forwards to the real ones unless a
 * fault applies. The guard objects switch faults on and off in one process-wide Faults, which both
 * functions consult on every call. Guards of one kind share that state, so the first one destroyed
 * ends the fault.
 */
#include "tests/support/FaultyDisk.h"

#include <dlfcn.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>

namespace {

struct Faults {
    std::mutex mutex;
    std::atomic<bool> full{false};
    std::string pathPart;
    size_t room = 0;
    std::atomic<bool> folderSync{false};
};

Faults& TheFaults() {
    static Faults faults;
    return faults;
}

// RTLD_NEXT searches only the objects after this one, so the lookup skips the replacement here,
// which would otherwise call itself.
template <typename Function>
Function Real(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

bool PathOfContains(int fd, const std::string& part) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[PATH_MAX];
    // readlink adds no terminator, so the string is built from n.
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    if (n <= 0) return false;
    return std::string(target, static_cast<size_t>(n)).find(part) != std::string::npos;
}

}  // namespace

namespace faultydisk {

FullDisk::FullDisk(std::string pathPart, size_t room) {
    Faults& faults = TheFaults();
    std::lock_guard lock(faults.mutex);
    faults.pathPart = std::move(pathPart);
    faults.room = room;
    faults.full = true;
}

FullDisk::~FullDisk() {
    TheFaults().full = false;
}

FolderSyncFails::FolderSyncFails() {
    TheFaults().folderSync = true;
}

FolderSyncFails::~FolderSyncFails() {
    TheFaults().folderSync = false;
}

}  // namespace faultydisk

extern "C" ssize_t write(int fd, const void* data, size_t size) {
    static const auto real = Real<ssize_t (*)(int, const void*, size_t)>("write");
    Faults& faults = TheFaults();
    // Read without the lock, so ordinary writes skip the mutex and the path lookup.
    if (faults.full) {
        std::lock_guard lock(faults.mutex);
        if (PathOfContains(fd, faults.pathPart)) {
            if (faults.room == 0) {
                errno = ENOSPC;
                return -1;
            }
            // With room 10, a write of 16 can store at most 10; once room reaches 0, the next
            // fails with ENOSPC.
            const size_t allowed = size < faults.room ? size : faults.room;
            const ssize_t n = real(fd, data, allowed);
            if (n > 0) faults.room -= static_cast<size_t>(n);
            return n;
        }
    }
    return real(fd, data, size);
}

extern "C" int fsync(int fd) {
    static const auto real = Real<int (*)(int)>("fsync");
    struct stat st;
    if (TheFaults().folderSync && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        errno = EIO;
        return -1;
    }
    return real(fd);
}
