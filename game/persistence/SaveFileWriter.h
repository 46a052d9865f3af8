#pragma once

#include <cstdint>
#include <vector>

#include "game/persistence/SaveData.h"
#include "game/persistence/SaveRecord.h"

// Turns a record into save-file bytes exactly as the .NET serializer writes a record the game
// has just built (a fresh list and two fresh maps, every string its own object), so the files
// stay interchangeable with the original game's. The game library is named "Facility".
class SaveFileWriter {
public:
    static std::vector<uint8_t> Write(const SaveData& data);
    // The same into a caller's buffer, which is cleared first (saves reallocating per save).
    static void WriteTo(const SaveData& data, std::vector<uint8_t>& bytes);
    // Any record the serializer can hold, nulls included, exactly as it writes it.
    static std::vector<uint8_t> Write(const SaveRecord& record);

    // What the runtime's collections hold after being filled one entry at a time.
    static int32_t ListCapacity(size_t count);
    static int32_t MapHashSize(size_t count);
};
