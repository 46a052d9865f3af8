#pragma once

// Lets content name item kinds ("AccessCardLevel2") as well as number them. Include it in the
// source file of every class that reflects an ItemType field.

#include "engine/Register.h"
#include "game/items/ItemType.h"

FACILITY_ENUM_NAMES(ItemType, {"Energy", ItemType::Energy}, {"SmallGear", ItemType::SmallGear},
                    {"BigGear", ItemType::BigGear}, {"Belt", ItemType::Belt},
                    {"Motherboard", ItemType::Motherboard}, {"BranchPipe", ItemType::BranchPipe},
                    {"AccessCardLevel1", ItemType::AccessCardLevel1},
                    {"AccessCardLevel2", ItemType::AccessCardLevel2},
                    {"AccessCardLevel3", ItemType::AccessCardLevel3},
                    {"FreeDoorAccess", ItemType::FreeDoorAccess},
                    {"Generator", ItemType::Generator})
