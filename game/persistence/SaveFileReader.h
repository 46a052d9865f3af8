#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "game/persistence/SaveData.h"
#include "game/persistence/SaveRecord.h"

// What reading save-file bytes gave: the game's record, or why there is none.
struct SaveReadResult {
    std::optional<SaveData> data;
    std::string error;         // empty when data holds the record; names the offset otherwise
    size_t trailingBytes = 0;  // bytes after the end of the record (read, with a warning)

    explicit operator bool() const { return data.has_value(); }
};

// What reading gave as the .NET serializer sees it: the record, and whether the game can hold it.
struct SaveRecordReadResult {
    std::optional<SaveRecord> record;
    std::string error;    // empty when record holds the record
    std::string refusal;  // why the game cannot hold the record (a null it cannot take), or empty
    size_t trailingBytes = 0;

    explicit operator bool() const { return record.has_value(); }
};

// Reads save-file bytes as the .NET serializer's reader does for the record's graph (records
// in any order, forward references, any library name for the game's types, the optional forms
// that runtime accepts) while treating the file as untrusted: only the record's own types, the
// list and the map forms; every length checked against the file; references resolved, ids
// unique, nesting bounded. A file the runtime would read with silent loss (a position member
// that is not a float, pairs in a map without buckets, a missing member) is refused.
//
// Bytes after the end of the record are ignored, as that runtime ignores them, and reported in
// trailingBytes so every caller can warn about them.
class SaveFileReader {
public:
    // The game's record; a record with a null list, map, item or name is refused, as the game
    // could not load it.
    static SaveReadResult Read(std::span<const uint8_t> bytes);
    // Every record the serializer reads, nulls included.
    static SaveRecordReadResult ReadRecord(std::span<const uint8_t> bytes);
};
