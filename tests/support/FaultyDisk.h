#pragma once

#include <cstddef>
#include <string>

// Disk faults for tests, in this process only: while one of these is alive, the C library's
// write() or fsync() fail as a full or failing disk makes them fail. Linking this library into
// a test program puts it between the program and the C library; with none alive every call
// goes straight through.
namespace faultydisk {

// Writes to files whose path contains `pathPart` fail with ENOSPC once `room` bytes have
// been written to them.
class FullDisk {
public:
    explicit FullDisk(std::string pathPart, size_t room = 0);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
};

// Flushing a folder (fsync on a folder) fails with EIO.
class FolderSyncFails {
public:
    FolderSyncFails();
    ~FolderSyncFails();
    FolderSyncFails(const FolderSyncFails&) = delete;
    FolderSyncFails& operator=(const FolderSyncFails&) = delete;
};

}  // namespace faultydisk
