#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/files/FileReplace.h"
#include "game/persistence/SaveData.h"
#include "game/persistence/SaveFileReader.h"

// The game's single save file on disk: where it lives, replacing it safely, reading it, and
// keeping an unreadable one aside so nothing is lost. Plain POSIX; errors come back as text
// naming the path and the reason.
class SaveFile {
public:
    // dataFolder + "/zero1.dat" (the folder path has no trailing separator).
    static std::string PathIn(const std::string& dataFolder);

    static bool Exists(const std::string& path);

    using WriteResult = engine::FileReplaceResult;
    // Replaces the file whole (engine::ReplaceFile): a crash or a full disk at any moment
    // leaves the old save or the new one, and nothing planted under a temporary name is
    // followed. `replaced` tells whether the new save is in place, also when the folder could
    // not be flushed after the rename.
    static WriteResult Write(const std::string& path, const SaveData& data);
    // The same for any record the serializer can hold (the save tool writes these).
    static WriteResult Write(const std::string& path, const SaveRecord& record);
    // The same for bytes already encoded.
    static WriteResult WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);

    // The game's record in the file, or an error "PATH: reason".
    static SaveReadResult Read(const std::string& path);
    // Every record the serializer reads, with why the game could not hold it ("PATH: reason").
    static SaveRecordReadResult ReadRecord(const std::string& path);
    // The file's bytes, refusing anything but a regular file of a save's size (checked before
    // opening, so a FIFO never blocks); returns an empty string on success, else "PATH: reason".
    static std::string ReadBytes(const std::string& path, std::vector<uint8_t>& bytes);

    struct MoveAsideResult {
        std::string movedTo;  // the new name, when the move worked
        std::string error;    // why it did not, else empty
    };
    // Renames an unreadable save to PATH.corrupt, or to PATH.corrupt.1, .2, ... when an earlier
    // one is already there, so no earlier copy is ever overwritten.
    static MoveAsideResult MoveAside(const std::string& path);

    // Files larger than this are not saves; reading refuses them before allocating.
    static constexpr size_t kMaxFileSize = 64u << 20;
};
