#pragma once

#include <string>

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

    // Replaces the file whole: writes a temporary file beside it, flushes it to disk and
    // renames it over the old one, so a crash at any moment leaves the old save or the new one.
    // Returns an empty string on success, else the reason.
    static std::string Write(const std::string& path, const SaveData& data);

    // The record in the file, or an error "PATH: reason".
    static SaveReadResult Read(const std::string& path);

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
