#pragma once

#include <cstdint>
#include <utility>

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

// Each kind's name, as content and the save inspector write it.
inline constexpr std::pair<const char*, ItemType> kItemTypeNames[] = {
    {"Energy", ItemType::Energy},
    {"SmallGear", ItemType::SmallGear},
    {"BigGear", ItemType::BigGear},
    {"Belt", ItemType::Belt},
    {"Motherboard", ItemType::Motherboard},
    {"BranchPipe", ItemType::BranchPipe},
    {"AccessCardLevel1", ItemType::AccessCardLevel1},
    {"AccessCardLevel2", ItemType::AccessCardLevel2},
    {"AccessCardLevel3", ItemType::AccessCardLevel3},
    {"FreeDoorAccess", ItemType::FreeDoorAccess},
    {"Generator", ItemType::Generator},
};

// The parts the generator's slots take, in kind order.
inline constexpr ItemType kGeneratorParts[] = {ItemType::Energy,      ItemType::SmallGear,
                                               ItemType::BigGear,     ItemType::Belt,
                                               ItemType::Motherboard, ItemType::BranchPipe};
// The cards that doors and the crane console ask for, level 1 first.
inline constexpr ItemType kAccessCards[] = {ItemType::AccessCardLevel1, ItemType::AccessCardLevel2,
                                            ItemType::AccessCardLevel3};

constexpr bool IsGeneratorPart(ItemType type) {
    for (const ItemType part : kGeneratorParts)
        if (part == type) return true;
    return false;
}

constexpr bool IsAccessCard(ItemType type) {
    for (const ItemType card : kAccessCards)
        if (card == type) return true;
    return false;
}

// What a player can carry: a part or a card. The inventory has an icon for these kinds alone,
// so an item of any other kind cannot be rebuilt from a save.
constexpr bool CanBeCarried(ItemType type) {
    return IsGeneratorPart(type) || IsAccessCard(type);
}
