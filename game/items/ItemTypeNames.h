#pragma once

// Lets content name item kinds ("AccessCardLevel2") as well as number them. Include it in the
// source file of every class that reflects an ItemType field.

#include <span>
#include <utility>

#include "engine/Register.h"
#include "game/items/ItemType.h"

template <>
struct engine::EnumNames<ItemType> {
    static constexpr bool defined = true;
    static std::span<const std::pair<const char*, ItemType>> Values() { return kItemTypeNames; }
};
