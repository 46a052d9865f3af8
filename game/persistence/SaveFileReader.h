#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "game/persistence/SaveData.h"

// What reading save-file bytes gave: the record, or why there is none.
struct SaveReadResult {
    std::optional<SaveData> data;
    std::string error;         // empty when data holds the record; names the offset otherwise
    size_t trailingBytes = 0;  // bytes after the end of the record (the runtime ignores them)

    explicit operator bool() const { return data.has_value(); }
};

// Reads save-file bytes as the .NET serializer's reader does for the record's graph (records
// in any order, forward references, any library name for the game's types, the optional forms
// that runtime accepts) while treating the file as untrusted: only the record's own types, the
// list and the map forms; every length checked against the file; references resolved, ids
// unique, nesting bounded. A file the runtime would read with silent loss (a position member
// that is not a float, pairs in a map without buckets, a missing member) is refused, and so is
// one the game could not load (a null list, map, item, name or key).
class SaveFileReader {
public:
    static SaveReadResult Read(std::span<const uint8_t> bytes);
};
