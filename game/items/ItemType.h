#pragma once

#include <cstdint>

// The kind of a collectable, and of what a lock asks for. Stored as a signed 32-bit value;
// no kind has the value 0, so a zero-initialised value names none.
enum class ItemType : int32_t {
    Energy = 1,
    SmallGear = 2,
    BigGear = 3,
    Belt = 4,
    Motherboard = 5,
    BranchPipe = 6,
    AccessCardLevel1 = 7,
    AccessCardLevel2 = 8,
    AccessCardLevel3 = 9,
    FreeDoorAccess = 10,
    Generator = 11,
};
