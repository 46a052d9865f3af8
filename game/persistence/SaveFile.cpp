/*
 * Moves the save between memory and disk with POSIX calls. Both Write overloads meet in
 * WriteRecord, which refuses text that could not be read back, encodes the record and passes the
 * bytes to WriteBytes. Read and ReadRecord share ReadBytes, hand the bytes to the parser and put
 * the path in front of whatever it reports. MoveAside frees the save's name by giving the file
 * another one.
 */
#include "game/persistence/SaveFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/files/FileReplace.h"
#include "game/persistence/NrbfGraph.h"
#include "game/persistence/SaveFileWriter.h"

namespace {

// Call this straight after the failing call, because other library calls in between may change
// errno.
std::string Failure(const std::string& path, const std::string& what) {
    return path + ": " + what + " (" + std::strerror(errno) + ")";
}

}  // namespace

std::string SaveFile::PathIn(const std::string& dataFolder) {
    return dataFolder + "/zero1.dat";
}

bool SaveFile::Exists(const std::string& path) {
    // stat follows symbolic links, so a dangling link counts as absent. Any other failure, such as
    // a folder that may not be searched, also gives false.
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

namespace {

// Every string must be valid UTF-8, or the file could not be read back.
std::string UnreadableText(const SaveRecord& record) {
    // Null lists, items and names hold no text and are passed over. The first bad text found is
    // described; an empty result means there is none.
    if (record.InventoryItems)
        for (size_t i = 0; i < record.InventoryItems->size(); ++i) {
            const std::optional<StoredItem>& item = (*record.InventoryItems)[i];
            if (item && item->Name && !nrbf::IsValidUtf8(*item->Name))
                return "the name of inventory item " + std::to_string(i);
        }
    for (const auto& [name, map] : {std::pair{"QuestItems", &record.QuestItems},
                                    std::pair{"GeneratorItems", &record.GeneratorItems}}) {
        // map points to an optional: *map tells whether there is a map and **map is the map. Its
        // values are booleans, so only the keys need checking.
        if (!*map) continue;
        for (const auto& [key, value] : **map)
            if (!nrbf::IsValidUtf8(key)) return std::string("a ") + name + " key";
    }
    return "";
}

std::string UnreadableText(const SaveData& data) {
    return UnreadableText(SaveRecord::From(data));
}

template <typename Record>
SaveFile::WriteResult WriteRecord(const std::string& path, const Record& record) {
    // The check comes before any file is touched, so a refused record leaves the file at the path
    // as it was.
    if (const std::string what = UnreadableText(record); !what.empty())
        return {false, path + ": not saved: " + what +
                           " is not valid UTF-8, so the save could not be read"};
    return SaveFile::WriteBytes(path, SaveFileWriter::Write(record));
}

}  // namespace

SaveFile::WriteResult SaveFile::Write(const std::string& path, const SaveData& data) {
    return WriteRecord(path, data);
}

SaveFile::WriteResult SaveFile::Write(const std::string& path, const SaveRecord& record) {
    return WriteRecord(path, record);
}

SaveFile::WriteResult SaveFile::WriteBytes(const std::string& path,
                                           const std::vector<uint8_t>& bytes) {
    return engine::ReplaceFile(path, bytes, "save");
}

std::string SaveFile::ReadBytes(const std::string& path, std::vector<uint8_t>& bytes) {
    // Checked before it is opened, and opened without blocking: a FIFO or a device planted
    // under the save's name would otherwise hang the reader.
    struct stat named;
    if (::stat(path.c_str(), &named) != 0) return Failure(path, "cannot open the save file");
    if (!S_ISREG(named.st_mode)) return path + ": not a regular file";
    // Filled in before close runs, since close may change the errno the text is made from.
    std::string error;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return Failure(path, "cannot open the save file");
    // The name may have come to mean another file between stat and open, so type and size are
    // taken again from the open descriptor.
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        error = Failure(path, "cannot inspect the save file");
    } else if (!S_ISREG(st.st_mode)) {
        error = path + ": not a regular file";
    } else if (static_cast<uint64_t>(st.st_size) > kMaxFileSize) {
        // A file of exactly 67,108,864 bytes (64 << 20) still passes; one byte more ends here.
        error = path + ": " + std::to_string(st.st_size) + " bytes, far larger than any save file";
    } else {
        bytes.resize(static_cast<size_t>(st.st_size));
        size_t done = 0;
        while (done < bytes.size()) {
            // read may deliver less than was asked for, so each round continues at the first byte
            // still missing.
            const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                error = Failure(path, "cannot read the save file");
                break;
            }
            // The file ended before the size fstat gave.
            if (n == 0) break;
            done += static_cast<size_t>(n);
        }
        // Cuts the buffer to what was really read. After a read error it holds that part too, so
        // callers must go by the returned text and not by the bytes.
        bytes.resize(done);
    }
    ::close(fd);
    return error;
}

SaveReadResult SaveFile::Read(const std::string& path) {
    SaveReadResult result;
    std::vector<uint8_t> bytes;
    if (result.error = ReadBytes(path, bytes); !result.error.empty()) return result;
    result = SaveFileReader::Read(bytes);
    if (!result) result.error = path + ": " + result.error;
    return result;
}

SaveRecordReadResult SaveFile::ReadRecord(const std::string& path) {
    SaveRecordReadResult result;
    std::vector<uint8_t> bytes;
    if (result.error = ReadBytes(path, bytes); !result.error.empty()) return result;
    result = SaveFileReader::ReadRecord(bytes);
    if (!result) result.error = path + ": " + result.error;
    // A refusal comes with a record that was read, so it is handled apart from the error.
    if (!result.refusal.empty()) result.refusal = path + ": " + result.refusal;
    return result;
}

SaveFile::MoveAsideResult SaveFile::MoveAside(const std::string& path) {
    MoveAsideResult result;
    for (int n = 0; n < 1000; ++n) {
        // With n from 0 to 999 the names end in .corrupt, then .corrupt.1 up to .corrupt.999.
        const std::string target = path + ".corrupt" + (n == 0 ? "" : "." + std::to_string(n));
        // link() refuses an existing name, so an earlier copy can never be replaced.
        if (::link(path.c_str(), target.c_str()) == 0) {
            // Until this succeeds both names lead to the same file, so an interruption here loses
            // nothing.
            if (::unlink(path.c_str()) != 0) {
                result.error = Failure(path, "cannot remove the save after copying it aside");
                return result;
            }
            result.movedTo = target;
            // The file has moved by now, whatever the sync reports: movedTo tells that the move
            // worked, even beside an error.
            result.error = engine::SyncFolderOf(path);
            return result;
        }
        if (errno == EEXIST) continue;
        // The save itself or its folder is missing, so trying further names would not help.
        if (errno == ENOENT) {
            result.error = Failure(path, "cannot move the save aside");
            return result;
        }
        // A file system without hard links: check the name, then rename.
        if (SaveFile::Exists(target)) continue;
        // Unlike link, rename replaces an existing target, which is why the name is checked first.
        if (::rename(path.c_str(), target.c_str()) != 0) {
            result.error = Failure(path, "cannot move the save aside");
            return result;
        }
        result.movedTo = target;
        result.error = engine::SyncFolderOf(path);
        return result;
    }
    // Failure prints errno, so it is set to the reason the loop ran out of names.
    errno = EEXIST;
    result.error = Failure(path, "cannot move the save aside: 1000 earlier copies are there");
    return result;
}
